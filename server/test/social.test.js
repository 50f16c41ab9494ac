'use strict';
// Friends through the social link, invitations, the leaderboards and their rewards.
const test = require('node:test');
const assert = require('node:assert');
const { start } = require('./helpers');
const { WEEK_MS, INVITE_GOAL } = require('../src/social');

async function linked(s, deviceId, fbId, name) {
  const c = await s.client(deviceId);
  const r = await s.post('player/connectFB', {
    deviceId, session: c.session, platform: 2, name, fbId, accessToken: `sandbox:${fbId}`, choice: 1, force: 0,
  });
  assert.strictEqual(r.json.ec, 0, JSON.stringify(r.json));
  c.session = r.json.session;
  assert.strictEqual(await c.authenticate(c.session), 'authenticated');
  return c;
}

test('social', async (t) => {
  const s = await start();
  t.after(() => s.stop());

  await t.test('linked players see each other as friends, on the map at their levels', async () => {
    const ann = await linked(s, 'dev-ann', 'fb-ann', 'Ann');
    const bob = await linked(s, 'dev-bob', 'fb-bob', 'Bob');
    const loner = await s.client('dev-loner');
    assert.strictEqual((await bob.request(21, { level: 1, star: 1, gold: 150, gameId: '' })).ec, 0);
    assert.strictEqual((await bob.request(21, { level: 1, star: 2, gold: 151, gameId: '' })).ec, 0);

    const list = await ann.request(17);
    assert.deepStrictEqual(list.friends.map((f) => [f.name, f.level, f.star]), [['Bob', 2, '2']]);
    assert.deepStrictEqual([list.current, list.goal], [0, INVITE_GOAL]);
    const map = await ann.request(16);
    assert.deepStrictEqual(Object.keys(map).filter((k) => k !== 'ec'), ['2']);
    assert.strictEqual(map['2'][0].name, 'Bob');
    // Not linked: no friends.
    assert.deepStrictEqual((await loner.request(17)).friends, []);
  });

  await t.test('each invited friend pays once and the goal pays its gems once', async () => {
    const c = await linked(s, 'dev-inv', 'fb-inv', 'Inviter');
    const before = await s.player('dev-inv');
    const first = await c.request(19, { friends: ['a', 'b', 'a'] });
    assert.deepStrictEqual([first.addGold, first.current], [40, 2]);
    const again = await c.request(19, { friends: ['a', 'b'] });
    assert.deepStrictEqual([again.addGold, again.addGem, again.current], [0, 0, 2]);
    const goal = await c.request(19, { friends: ['c', 'd', 'e', 'f'] });
    assert.strictEqual(goal.current, 6);
    assert.ok(goal.addGem > 0);
    const more = await c.request(19, { friends: ['g'] });
    assert.strictEqual(more.addGem, 0);
    const after = await s.player('dev-inv');
    assert.strictEqual(after.gold, before.gold + 7 * 20);
    for (const bad of [{}, { friends: 'a' }, { friends: [7] }, { friends: [''] }, { friends: new Array(51).fill('x') }]) {
      assert.strictEqual((await c.request(19, bad)).ec, 400, JSON.stringify(bad));
    }
  });

  await t.test('leaderboards rank by stars and by rating, with the asker named', async () => {
    const c = await s.client('dev-rank');
    const season = await c.request(31);
    assert.strictEqual(season.status, 2);
    assert.ok(season.remainTime > 0 && season.remainTime <= WEEK_MS / 1000);
    const points = season.data.map((e) => e.point);
    assert.deepStrictEqual(points, [...points].sort((a, b) => b - a));
    assert.strictEqual(season.data[0].name, 'Bob');
    assert.strictEqual(season.data[0].rank, '1');
    // Nobody here has played the arena: nobody is ranked in its event.
    const event = await c.request(35);
    assert.deepStrictEqual(event.data, []);
    const rewards = await c.request(32);
    assert.ok(rewards.data.every((r) => r.from <= r.to));
  });

  await t.test('a top reward is claimed once per period; a resent claim pays nothing', async () => {
    const bob = await s.client('dev-bob');
    bob.session = (await s.login('dev-bob')).session;
    await bob.authenticate(bob.session);
    // The season rolls over: last week's places are claimable.
    await s.control({ action: 'clock', offsetMs: WEEK_MS });
    const count = await bob.request(4);
    assert.ok(count.topAward, JSON.stringify(count));
    const id = count.topAward.id;
    const before = await s.player('dev-bob');
    const paid = await bob.request(33, { giftId: id });
    assert.strictEqual(paid.ec, 0);
    assert.strictEqual(paid.gold, before.gold + count.topAward.gold);
    const resent = await bob.request(33, { giftId: id });
    assert.deepStrictEqual(resent, paid);
    assert.strictEqual((await s.player('dev-bob')).gold, paid.gold);
    assert.strictEqual((await bob.request(4)).topAward, undefined);
    assert.strictEqual((await bob.request(33, { giftId: 'season-0' })).ec, 409);
    assert.strictEqual((await bob.request(47, { giftId: 'nothing' })).ec, 409);
    await s.control({ action: 'clock', offsetMs: 0 });
  });
});
