'use strict';
const test = require('node:test');
const assert = require('node:assert');
const { start, testCatalog } = require('./helpers');

// Level 1 can send 20 monsters, level 2 30; the win bonus is 100 to 200.
test('battle result (21)', async (t) => {
  const s = await start();
  t.after(() => s.stop());
  const c = await s.client('battle');
  const gold0 = c.login.gold;

  await t.test('impossible results are refused and change nothing', async () => {
    const cases = [
      [{ level: 1, star: 1, gold: 221 }, 422, 'more than monsters + bonus'],
      [{ level: 1, star: 0, gold: 21 }, 422, 'a loss earns no bonus'],
      [{ level: 1, star: 1, gold: 99 }, 422, 'a win pays at least the bonus'],
      [{ level: 1, star: 1, gold: 1e12 }, 422, 'huge coins'],
      [{ level: 2, star: 1, gold: 120 }, 422, 'level 2 is locked'],
      [{ level: 1, star: 2, gold: 120 }, 422, 'difficulty 2 needs a star first'],
      [{ level: 1, star: 1, gold: 120, task: { creep: { orc: 21 } } }, 422, 'more kills than monsters'],
      [{ level: 1, star: 1, gold: 120, task: { creep: { orc: -1 } } }, 422, 'negative kills'],
      [{ level: 1, star: 1, gold: -5 }, 400, 'negative coins'],
      [{ level: 1, star: 1, gold: 'lots' }, 400, 'coins not a number'],
      [{ level: 1, star: 4, gold: 120 }, 400, 'four stars'],
      [{ level: 0, star: 0, gold: 0 }, 400, 'level 0'],
      [{ level: 6, star: 0, gold: 0 }, 400, 'past the last level'],
      [{ star: 1, gold: 120 }, 400, 'no level'],
      [{ level: 1, star: 1, gold: 120, gameId: 'x'.repeat(900000) }, 400, 'a huge game id'],
      [{ level: 1, star: 1, gold: 120, gameId: { a: 1 } }, 400, 'a game id that is no text'],
      [{ level: 1, star: 1, gold: 120, requestId: 7 }, 400, 'a request id that is no text'],
    ];
    for (const [params, ec, why] of cases) {
      const r = await c.request(21, { gameId: '', ...params });
      // Nothing of a refused request is kept in the player's row.
      assert.ok(JSON.stringify(await s.player('battle')).length < 10000, why);
      assert.strictEqual(r.ec, ec, why);
      assert.ok(r.msg, why);
    }
    const login = await s.player('battle');
    assert.strictEqual(login.gold, gold0);
    assert.deepStrictEqual(login.levelArray, []);
  });

  await t.test('a win pays the coins, records the stars and unlocks the next level', async () => {
    const won = { level: 1, star: 1, gold: 187.6, gameId: '', task: { creep: { orc: 20 }, coin: 90 } };
    const r = await c.request(21, { ...won, requestId: 'r1' });
    assert.deepStrictEqual(r, { ec: 0, gold: gold0 + 187, level: 1, addStar: 1, addGold: 187 });
    // The same request sent again (a retry after a lost reply) is not paid twice...
    const again = await c.request(21, { ...won, requestId: 'r1' });
    assert.deepStrictEqual(again, r);
    // ...but a second battle that came out the same is paid.
    const twin = await c.request(21, { ...won, requestId: 'r2' });
    assert.deepStrictEqual(twin, { ...r, gold: gold0 + 374 });
    // A worse result keeps the record; a loss pays only its coins.
    const lost = await c.request(21, { level: 1, star: 0, gold: 12, gameId: '' });
    assert.deepStrictEqual(lost, { ec: 0, gold: gold0 + 386, level: 1, addStar: 0, addGold: 12 });
    assert.strictEqual((await c.request(21, { level: 2, star: 1, gold: 230, gameId: '' })).ec, 0);
    assert.strictEqual((await c.request(21, { level: 1, star: 2, gold: 120, gameId: '' })).ec, 0);
    assert.deepStrictEqual((await s.player('battle')).levelArray, [2, 1]);
  });

  await t.test('double gold pays only the last battle\'s gold, once', async () => {
    const before = (await c.request(21, { level: 3, star: 1, gold: 140, gameId: '' }));
    const r = await c.request(29, { gold: 100000 });
    assert.strictEqual(r.ec, 0);
    assert.strictEqual(r.addGold, 140);
    assert.strictEqual(r.gold, before.gold + 140);
    assert.strictEqual((await c.request(29, { gold: 140 })).ec, 409);
  });
});

test('shop, heroes, research, wheel, purchases', async (t) => {
  let draws = [];
  const rng = () => (draws.length ? draws.shift() : 0);
  const s = await start({ rng });
  t.after(() => s.stop());
  const c = await s.client('shopper');
  const state = { gold: c.login.gold, gem: c.login.gem }; // 1100 gold (daily reward), 50 gems

  await t.test('shop listing has the five kinds and the promotion time', async () => {
    const r = await c.request(25);
    for (const k of ['special', 'chest', 'gem', 'gold', 'skill']) assert.ok(r[k], k);
    assert.ok(r.special.remainTime > 0);
    assert.ok(Array.isArray(r.chest) && r.chest.every((p) => 'id' in p && 'price' in p && 'priceType' in p));
  });

  await t.test('buying checks the price against the balance', async () => {
    // gold pack 33 costs 80 gems: too expensive; pack 31 costs 10.
    const no = await c.request(6, { packageId: 33 });
    assert.strictEqual(no.ec, 402);
    const yes = await c.request(6, { packageId: 31 });
    assert.deepStrictEqual(yes, { ec: 0, gold: state.gold + 1000, gem: state.gem - 10, addGold: 1000 });
    state.gold += 1000; state.gem -= 10;
    assert.strictEqual((await c.request(6, { packageId: 999 })).ec, 400);
    const skill = await c.request(26, { packageId: 51 });
    assert.strictEqual(skill.ec, 0);
    assert.deepStrictEqual(skill.skill, { meteor: 3 });
    assert.strictEqual(skill.gem, state.gem - 20);
    state.gem -= 20;
    // Wooden chest: 500 gold, draws the low ends of its ranges and one card.
    draws = [0, 0, 0];
    const chest = await c.request(27, { packageId: 11 });
    assert.strictEqual(chest.ec, 0);
    assert.strictEqual(chest.chestName, 'Wooden Chest');
    assert.deepStrictEqual(chest.cards, { knight: 1 });
    assert.deepStrictEqual(chest.hero, { knight: 1 });
    assert.strictEqual(chest.gold, state.gold - 500 + chest.addGold);
    state.gold = chest.gold; state.gem = chest.gem;
  });

  await t.test('hero level-up costs gold and cards, up to the hero\'s maximum', async () => {
    // Level 1 -> 2 needs 1 card and 0 gold (default table), 2 -> 3 needs 2 cards.
    const up = await c.request(34, { hero: 'knight' });
    assert.deepStrictEqual([up.ec, up.hero.knight, up.heroCard.knight], [0, 2, 0]);
    assert.strictEqual((await c.request(34, { hero: 'knight' })).ec, 402);
    for (const hero of ['nobody', '__proto__', 'constructor']) assert.strictEqual((await c.request(34, { hero })).ec, 400, hero);
  });

  await t.test('research: start with gold, speed up with a video, finish with gems', async () => {
    const r = await c.request(22, { name: 'archer' });
    assert.strictEqual(r.ec, 0);
    assert.strictEqual(r.upgradeName, 'archer');
    assert.deepStrictEqual(r.objects.archer, { level: 0, completeTime: 3600 });
    assert.strictEqual(r.gold, state.gold - 100);
    assert.strictEqual((await c.request(22, { name: 'archer' })).ec, 409, 'already running');
    const v = await c.request(23, { name: 'archer' });
    assert.strictEqual(v.objects.archer.completeTime, 3000);
    // 90 s before the end the finish costs ceil(40 * 90 / 3600) = 1 gem.
    await s.control({ action: 'clock', offsetMs: (3000 - 90) * 1000 });
    const f = await c.request(24, { name: 'archer' });
    assert.strictEqual(f.ec, 0);
    assert.strictEqual(f.gem, state.gem - 1);
    assert.deepStrictEqual(f.objects.archer, { level: 1, completeTime: 0 });
    for (const name of ['castle', '__proto__', 'toString']) assert.strictEqual((await c.request(22, { name })).ec, 400, name);
    await s.control({ action: 'reset' });
  });

  await t.test('wheel: the free spin is used once, the prize is credited by the server', async () => {
    const w = await c.request(38);
    assert.strictEqual(w.list.length, 8);
    assert.strictEqual(w.spinRemain, 1);
    draws = [0]; // slot 0: 100 gold
    const before = (await s.player('shopper')).gold;
    const spin = await c.request(41);
    assert.deepStrictEqual([spin.ec, spin.index, spin.type, spin.addGold, spin.gold], [0, 0, 'gold', 100, before + 100]);
    assert.strictEqual((await c.request(41)).ec, 402);
  });

  await t.test('a store purchase needs a matching receipt and is credited once per order', async () => {
    const report = (orderId, product, receipt) => ({
      packageId: product, receipt: receipt === undefined ? `sandbox-receipt:${orderId}:${product}` : receipt,
      signature: 'sandbox', dtId: 'd', data: { name: 'Handful of Gems', orderId },
    });
    const r = await c.request(8, report('SANDBOX.1.ab', 'bv.gem1'));
    assert.strictEqual(r.ec, 0);
    assert.deepStrictEqual([r.addGem, r.buyGem, r.orderId, r.sandbox], [100, 1, 'SANDBOX.1.ab', 1]);
    const again = await c.request(8, report('SANDBOX.1.ab', 'bv.gem1'));
    assert.strictEqual(again.gem, r.gem);
    for (const [bad, why] of [
      [report('SANDBOX.2.cd', 'bv.gem3', 'sandbox-receipt:SANDBOX.2.cd:bv.gem1'), 'receipt for another product'],
      [report('SANDBOX.3.ef', 'bv.gem1', ''), 'no receipt'],
      [report('SANDBOX.4.aa', 'bv.gem1', 'forged'), 'forged receipt'],
      [report('SANDBOX.5.bb', 'bv.nothing'), 'unknown product'],
    ]) {
      const refused = await c.request(8, bad);
      assert.strictEqual(refused.ec, 400, why);
      // The refusal names its order, so the client can settle it.
      assert.strictEqual(refused.orderId, bad.data.orderId, why);
    }
    assert.strictEqual((await s.player('shopper')).gem, r.gem);
    // Another player replaying the order gets nothing, not the first buyer's reply.
    const thief = await s.client('thief');
    const stolen = await thief.request(8, report('SANDBOX.1.ab', 'bv.gem1'));
    assert.strictEqual(stolen.ec, 409);
    assert.strictEqual(stolen.orderId, 'SANDBOX.1.ab');
    assert.ok(!('gem' in stolen));
  });

  await t.test('tasks and achievements follow the results and pay once', async () => {
    assert.strictEqual((await c.request(5, { missionId: 1 })).ec, 409);
    for (let i = 0; i < 2; i++) assert.strictEqual((await c.request(21, { level: 1, star: 1, gold: 100 + i, gameId: '' })).ec, 0);
    const list = await c.request(3);
    assert.ok(Array.isArray(list));
    assert.strictEqual(list.find((x) => x.id === 1).status, 1);
    const got = await c.request(5, { missionId: 1 });
    assert.strictEqual(got.ec, 0);
    assert.strictEqual(got.addGold, 100);
    // Asked again (a reply lost): the same answer, nothing paid.
    assert.deepStrictEqual(await c.request(5, { missionId: 1 }), got);
    const ach = await c.request(1, { onlyAward: 1 });
    assert.deepStrictEqual(ach.achievements, []);
  });
});

test('research requests name the building; catalogue, state and balance are checked', async (t) => {
  const research = {
    wall: [{ gold: 10, time: 3600, gem: 1e6, ads: 600 }],
    gate: [{ gold: 10, time: 0, gem: 0, ads: 0 }],
    mage: [{ gold: 1e6, time: 60, gem: 1, ads: 0 }],
  };
  const s = await start({ catalog: testCatalog({ research }) });
  t.after(() => s.stop());
  const c = await s.client('builder');
  const stored = async () => {
    const p = await s.player('builder');
    return { gold: p.gold, gem: p.gem, objects: p.objects };
  };
  const refused = async (cases) => {
    for (const [id, params, ec, why] of cases) {
      const before = await stored();
      const r = await c.request(id, params);
      assert.strictEqual(r.ec, ec, `${id} ${why}`);
      assert.ok(typeof r.msg === 'string' && !('gold' in r), `${id} ${why}`);
      assert.deepStrictEqual(await stored(), before, `${id} ${why}: nothing changed`);
    }
  };
  const bad = (id) => [
    [id, {}, 400, 'no name'], [id, { name: 7 }, 400, 'a number'], [id, { name: 'castle' }, 400, 'not a building'],
    [id, { name: 'hasOwnProperty' }, 400, 'not a building'], [id, { name: 'w'.repeat(200) }, 400, 'too long'],
  ];
  await refused([
    ...bad(22), ...bad(23), ...bad(24),
    [22, { name: 'mage' }, 402, 'more gold than the player has'],
    [23, { name: 'wall' }, 409, 'nothing running'],
    [24, { name: 'wall' }, 409, 'nothing running'],
  ]);
  const started = await c.request(22, { name: 'wall' });
  assert.deepStrictEqual([started.ec, started.gold, started.objects.wall], [0, c.login.gold - 10, { level: 0, completeTime: 3600 }]);
  const done = await c.request(22, { name: 'gate' });
  assert.deepStrictEqual([done.ec, done.objects.gate], [0, { level: 1, completeTime: 0 }]);
  await refused([
    [22, { name: 'wall' }, 409, 'already running'],
    [24, { name: 'wall' }, 402, 'more gems than the player has'],
    [22, { name: 'gate' }, 409, 'every step done'],
  ]);
});

test('sandbox receipts credit only where the setting allows them', async () => {
  const orderId = 'SANDBOX.9.zz';
  const report = { packageId: 'bv.gem1', receipt: `sandbox-receipt:${orderId}:bv.gem1`, signature: 'sandbox', data: { orderId } };
  for (const [settings, ec] of [[{ test: false }, 400], [{ test: false, sandboxReceipts: true }, 0], [{ test: true, sandboxReceipts: false }, 400]]) {
    const s = await start({ settings });
    try {
      const c = await s.client('buyer');
      const r = await c.request(8, report);
      assert.strictEqual(r.ec, ec, JSON.stringify(settings));
      // A refused report leaves the order open: the same order is credited once allowed.
      assert.strictEqual(s.server.store.order(orderId) !== null, ec === 0);
    } finally {
      await s.stop();
    }
  }
});
