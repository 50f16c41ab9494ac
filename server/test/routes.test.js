'use strict';
// The replies the level screen reads, for every request it sends or routes: each answers with
// the fields the client looks for.
const test = require('node:test');
const assert = require('node:assert');
const { start } = require('./helpers');

test('the level screen\'s requests are answered with the fields it reads', async (t) => {
  const srv = await start();
  t.after(() => srv.stop());
  const c = await srv.client('device-routes');
  const isArray = (v) => Array.isArray(v);
  const num = (v) => typeof v === 'number' && Number.isFinite(v);
  const cases = [
    [1, { onlyAward: 1 }, (r) => r.ec === 0 && isArray(r.achievements) && r.onlyAward === 1],
    [1, {}, (r) => r.ec === 0 && isArray(r.achievements) && r.achievements.length === 3],
    [3, {}, (r) => isArray(r) && r.every((x) => num(x.id) && num(x.status) && num(x.goal))],
    [4, {}, (r) => r.ec === 0 && r.count === 0],
    [11, {}, (r) => isArray(r) && r.every((x) => num(x.bought))],
    [16, {}, (r) => r.ec === 0],
    [17, {}, (r) => r.ec === 0 && isArray(r.friends) && num(r.current) && num(r.goal)],
    [25, {}, (r) => r.ec === 0 && (r.special === undefined || num(r.special.remainTime))],
    [30, {}, (r) => r.ec === 0 && num(r.gold) && num(r.addGold) && num(r.waitAds)],
    [30, {}, (r) => r.ec !== 0 && num(r.waitAds) && typeof r.msg === 'string'],
    [31, {}, (r) => r.ec === 0], [32, {}, (r) => r.ec === 0], [35, {}, (r) => r.ec === 0], [36, {}, (r) => r.ec === 0],
    [38, {}, (r) => r.ec === 0 && num(r.spinRemain) && num(r.adsSpinCount)],
    [42, {}, (r) => r.ec === 0],
    // Nothing finished yet: collecting is refused with a reason.
    [2, { achievementId: 1 }, (r) => r.ec === 409 && typeof r.msg === 'string'],
    [5, { missionId: 1 }, (r) => r.ec === 409 && typeof r.msg === 'string'],
  ];
  for (const [id, params, ok] of cases) {
    const r = await c.request(id, params);
    assert.ok(ok(r), `${id} ${JSON.stringify(params)} -> ${JSON.stringify(r)}`);
  }

  // Two won battles finish a daily task: the badge counts it until it is collected, which pays.
  for (let i = 0; i < 2; i++) assert.strictEqual((await c.request(21, { level: 1, star: 1, gold: 100 + i, gameId: '' })).ec, 0);
  assert.strictEqual((await c.request(4)).count, 1);
  const got = await c.request(5, { missionId: 1 });
  assert.ok(got.ec === 0 && got.addGold === 100 && num(got.gold), JSON.stringify(got));
  assert.strictEqual((await c.request(4)).count, 0);
});
