'use strict';
// The login reward, the daily tasks and the achievements against the server's own clock.
const test = require('node:test');
const assert = require('node:assert');
const { start } = require('./helpers');
const daily = require('../src/daily');
const profile = require('../src/profile');

const DAY = 24 * 3600 * 1000;

// Moves the server's clock so that it is `days` after today, at the start of that day plus
// `ms` (a day boundary within reach of the tests).
async function atDay(s, days, ms = 60000) {
  const now = Date.now();
  const startOfToday = profile.dayOf(now) * DAY;
  await s.control({ action: 'clock', offsetMs: startOfToday + days * DAY + ms - now });
}

test('login reward', async (t) => {
  const s = await start();
  t.after(() => s.stop());

  await t.test('day 1 and day 2 each pay their own reward once, shown until a socket session takes it', async () => {
    await atDay(s, 0);
    const first = await s.login('cal');
    assert.strictEqual(first.dailyLogin, 1);
    assert.strictEqual(first.dailyLoginAwardNew.length, daily.DAILY_CYCLE.length);
    assert.strictEqual(first.addGold, daily.DAILY_CYCLE[0].award);
    // The reply was lost: the next login of the day shows it again, paid once.
    const lost = await s.login('cal');
    assert.strictEqual(lost.addGold, first.addGold);
    assert.strictEqual(lost.gold, first.gold);
    // That login's reply arrived: its socket session authenticates; later logins show nothing.
    const c = await s.client('cal');
    assert.strictEqual(c.login.gold, first.gold);
    const later = await s.login('cal');
    assert.deepStrictEqual([later.addGold, later.addGem, later.dailyLogin, later.gold], [0, 0, 1, first.gold]);

    await atDay(s, 1);
    const day2 = await s.login('cal');
    assert.strictEqual(day2.dailyLogin, 2);
    assert.deepStrictEqual([day2.addGold, day2.addGem], [0, daily.DAILY_CYCLE[1].award]);
    assert.strictEqual(day2.gem, first.gem + daily.DAILY_CYCLE[1].award);
    await s.client('cal');
    assert.strictEqual((await s.login('cal')).addGem, 0);
  });

  await t.test('a missed day starts the cycle again; the chest day names its chest apart from the player', async () => {
    for (let d = 0; d < 5; d++) {
      await atDay(s, d);
      await s.client('streak');
    }
    await atDay(s, 5, DAY - 1000);
    const chest = await s.login('streak');
    assert.strictEqual(chest.dailyLogin, 6);
    assert.strictEqual(chest.chestName, 'Wooden Chest');
    assert.match(chest.name, /^Player /);
    await atDay(s, 8);
    assert.strictEqual((await s.login('streak')).dailyLogin, 1);
  });
  await s.control({ action: 'reset' });
});

test('daily tasks', async (t) => {
  const s = await start();
  t.after(() => s.stop());
  await atDay(s, 0);
  const c = await s.client('tasker');
  const win = (gold, task) => c.request(21, { level: 1, star: 1, gold, gameId: '', task });

  await t.test('a day has the first task, two others and the bonus; the battle record counts', async () => {
    const list = await c.request(3);
    assert.strictEqual(list.length, 4);
    assert.strictEqual(list[0].id, 1);
    assert.strictEqual(list[3].id, 6);
    assert.ok(list.every((x) => x.status === 0 && x.progress === 0));
    const record = { creep: { Goblin: 20 }, building: { 'Archer Tower': { build: 4 }, Barracks: { build: 3 } }, skill: { Meteor: 2 }, noHeroDie: 1 };
    assert.strictEqual((await win(120, record)).ec, 0);
    const day = profile.dayOf(Date.now());
    const expected = { 1: 1, 4: 20, 8: 1, 2: 4, 7: 2, 5: 1, 9: 7 };
    for (const row of (await c.request(3)).slice(0, 3)) {
      const def = daily.tasksOf(day).find((x) => x.id === row.id);
      assert.strictEqual(row.progress, Math.min(def.goal, expected[row.id]), row.name);
    }
  });

  await t.test('malformed records count nothing and fail no result', async () => {
    const before = await c.request(3);
    for (const record of [{ building: [] }, { building: { 'Archer Tower': { build: -3 } } }, { skill: { Meteor: 1.5 } },
      { skill: 'x' }, { noHeroDie: '1' }, { building: { 'Archer Tower': { build: 1e300 } } }]) {
      assert.strictEqual((await c.request(21, { level: 1, star: 0, gold: 0, gameId: '', task: record })).ec, 0, JSON.stringify(record));
    }
    const after = await c.request(3);
    assert.deepStrictEqual(after.map((x) => x.progress), before.map((x) => x.progress));
  });

  await t.test('a finished task counts in the badge, pays once, and a second collect answers the same', async () => {
    assert.strictEqual((await c.request(5, { missionId: 1 })).ec, 409);
    assert.strictEqual((await win(121)).ec, 0);
    const waiting = (await c.request(3)).filter((x) => x.status === 1).map((x) => x.id);
    assert.ok(waiting.includes(1));
    assert.strictEqual((await c.request(4)).count, waiting.length);
    const gold = (await s.player('tasker')).gold;
    const got = await c.request(5, { missionId: 1 });
    assert.deepStrictEqual(got, { ec: 0, addGold: 100, addGem: 0, gold: gold + 100, gem: got.gem });
    assert.deepStrictEqual(await c.request(5, { missionId: 1 }), got);
    assert.strictEqual((await s.player('tasker')).gold, gold + 100);
    assert.strictEqual((await c.request(4)).count, waiting.length - 1);
    assert.strictEqual((await c.request(3))[0].status, 2);
  });

  await t.test('bad collects are refused and pay nothing', async () => {
    const before = await s.player('tasker');
    for (const [params, ec] of [[{}, 400], [{ missionId: 'x' }, 400], [{ missionId: -1 }, 400], [{ missionId: 999 }, 400],
      [{ missionId: 6 }, 409], [{ missionId: 1.5 }, 400]]) {
      const r = await c.request(5, params);
      assert.strictEqual(r.ec, ec, JSON.stringify(params));
      assert.ok(r.msg && !('gold' in r));
    }
    const after = await s.player('tasker');
    assert.deepStrictEqual([after.gold, after.gem], [before.gold, before.gem]);
  });

  await t.test('the day boundary starts new tasks', async () => {
    await atDay(s, 1);
    const list = await c.request(3);
    assert.ok(list.every((x) => x.status === 0 && x.progress === 0));
    const ids = list.slice(1, 3).map((x) => x.id);
    assert.deepStrictEqual(ids, daily.tasksOf(profile.dayOf(Date.now()) + 1).slice(1).map((x) => x.id));
  });
});

test('achievements', async (t) => {
  const s = await start();
  t.after(() => s.stop());
  const c = await s.client('hunter');

  await t.test('a step reached over several battles is announced once, collected once, then the next step shows', async () => {
    for (let i = 0; i < 2; i++) await c.request(21, { level: 1, star: 1, gold: 110 + i, gameId: '' });
    assert.deepStrictEqual((await c.request(1, { onlyAward: 1 })).achievements, []);
    const row = (await c.request(1)).achievements.find((x) => x.id === 1);
    assert.deepStrictEqual([row.progress, row.goal, row.status, row.level], [2, 3, 0, 0]);
    assert.strictEqual((await c.request(2, { achievementId: 1 })).ec, 409);

    await c.request(21, { level: 1, star: 1, gold: 120, gameId: '' });
    const done = (await c.request(1, { onlyAward: 1 })).achievements;
    assert.deepStrictEqual(done.map((x) => [x.id, x.status]), [[1, 1]]);
    assert.deepStrictEqual((await c.request(1, { onlyAward: 1 })).achievements, []);

    const gold = (await s.player('hunter')).gold;
    const got = await c.request(2, { achievementId: 1 });
    assert.strictEqual(got.ec, 0);
    assert.deepStrictEqual([got.id, got.level, got.status, got.goal, got.addGold, got.gold], [1, 1, 0, 20, 100, gold + 100]);
    assert.deepStrictEqual(await c.request(2, { achievementId: 1 }), got);
    assert.strictEqual((await s.player('hunter')).gold, gold + 100);
    for (const [params, ec] of [[{ achievementId: 99 }, 400], [{ achievementId: 'a' }, 400], [{}, 400], [{ achievementId: 2 }, 409]]) {
      assert.strictEqual((await c.request(2, params)).ec, ec, JSON.stringify(params));
    }
  });
});
