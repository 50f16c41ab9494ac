'use strict';
// The shop's rules as the server keeps them: prices and contents from its catalogue, the
// wheel's slot drawn here, store orders credited once, one-time packs bought once, a bundle's
// chest opened with its purchase.
const test = require('node:test');
const assert = require('node:assert');
const { start } = require('./helpers');

const report = (orderId, product) => ({
  packageId: product, receipt: `sandbox-receipt:${orderId}:${product}`, signature: 'sandbox', dtId: 'd',
  data: { name: product, orderId },
});

test('shop: chest contents listed, packs and bundles, paid spins', async (t) => {
  let draws = [];
  const rng = () => (draws.length ? draws.shift() : 0);
  const s = await start({ rng });
  t.after(() => s.stop());
  const c = await s.client('buyer');

  await t.test('the listing shows what each chest may hold', async () => {
    const r = await c.request(25);
    const wooden = r.chest.find((x) => x.name === 'Wooden Chest');
    assert.deepStrictEqual([wooden.addGold, wooden.addGem, wooden.addHero], [150, 5, 1]);
    assert.ok(r.remainTime > 0 && r.special.remainTime === r.remainTime);
  });

  await t.test('a new pack is bought once and listed as bought', async () => {
    assert.strictEqual((await c.request(11)).find((x) => x.id === 41).bought, 0);
    const r = await c.request(10, report('SANDBOX.n1', 'bv.newpack1'));
    assert.deepStrictEqual([r.ec, r.addGem, r.addGold], [0, 200, 2000]);
    // The same order again answers as the first time; a new order for the pack is refused.
    assert.deepStrictEqual(await c.request(10, report('SANDBOX.n1', 'bv.newpack1')), r);
    const second = await c.request(10, report('SANDBOX.n2', 'bv.newpack1'));
    assert.deepStrictEqual([second.ec, second.orderId], [409, 'SANDBOX.n2']);
    assert.strictEqual((await c.request(11)).find((x) => x.id === 41).bought, 1);
    assert.strictEqual((await s.player('buyer')).gem, r.gem);
  });

  await t.test('a bundle opens its chest in the purchase and credits its cards', async () => {
    draws = [0, 0, 0];
    const r = await c.request(28, report('SANDBOX.s1', 'bv.special1'));
    assert.strictEqual(r.ec, 0);
    assert.strictEqual(r.chest.chestName, 'Wooden Chest');
    assert.deepStrictEqual(r.chest.cards, { knight: 1 });
    const p = await s.player('buyer');
    assert.deepStrictEqual([p.gem, p.gold], [r.gem, r.gold]);
    assert.strictEqual(r.gold, r.chest.gold);
  });

  await t.test('a paid spin costs the catalogue price and lands on the drawn slot', async () => {
    const before = await s.player('buyer');
    draws = [6 / 8]; // slot 6: 20 gems
    const r = await c.request(40);
    assert.deepStrictEqual([r.ec, r.index, r.type, r.addGem], [0, 6, 'gem', 20]);
    assert.strictEqual(r.gem, before.gem - 20 + 20);
    draws = [0.9999999];
    assert.strictEqual((await c.request(40)).index, 7);
  });

  await t.test('not enough gems: nothing taken', async () => {
    const poor = await s.client('poor');
    const gem = (await s.player('poor')).gem;
    for (let i = 0; i * 20 <= gem; i++) await poor.request(40);
    const p = await s.player('poor');
    const r = await poor.request(40);
    assert.strictEqual(r.ec, 402);
    assert.strictEqual((await s.player('poor')).gem, p.gem);
    assert.strictEqual((await poor.request(27, { packageId: 13 })).ec, 402);
    for (const bad of [-1, 1e20, 'x']) assert.strictEqual((await poor.request(27, { packageId: bad })).ec, 400, String(bad));
  });
});
