'use strict';
// Socket "api" handlers of the shop, the chests, the new packs and the lucky wheel; they replace
// the rows of the same ids in api.js. Prices, contents and the wheel's slot come from the
// server's catalogue and random source, never from the client; each handler runs in one
// transaction, so a chest's cards are added together with the price taken for it.
const { EC, ApiError, fail } = require('./errors');
const profile = require('./profile');
const { openChest } = require('./rewards');
const { isObj, text, packageId, pay, currencyOf, findPack } = require('./params');

const ID = {
  BUY_GOLD: 6, IAP_GEM: 8, IAP_NEW_PACK: 10, NEW_PACKS: 11, SHOP: 25, BUY_SKILL: 26, BUY_CHEST: 27,
  IAP_OTHER: 28, WHEEL: 38, SPIN_VIDEO: 39, SPIN_GEM: 40, SPIN_FREE: 41,
};

const range = (r) => (Array.isArray(r) ? Number(r[r.length - 1]) || 0 : Number(r) || 0);

// ---- listing ----
function shopListing({ catalog, now }) {
  const s = catalog.shop;
  const period = s.promotionSeconds;
  const remainTime = period > 0 ? period - (Math.floor(now / 1000) % period) : 0;
  const out = {
    // What a chest may hold is shown before buying: the top of its gold and gem draws.
    chest: s.chest.map(({ id, name, price, priceType, gold, gem, cards }) =>
      ({ id, name, price, priceType, addGold: range(gold), addGem: range(gem), addHero: Number(cards) || 0 })),
    gem: s.gem,
    gold: s.gold,
    skill: s.skill,
    remainTime,
  };
  // The promotion is on while its time runs; it ends with the period and starts again.
  if (s.special && s.special.length && remainTime > 0) out.special = { ...s.special[0], remainTime };
  return out;
}

// ---- bought with gold or gems ----
function buyGold({ player, params, catalog }) {
  const d = player.data;
  const pack = findPack(catalog.shop.gold, packageId(params));
  pay(d, pack.gem, 'gem');
  d.gold += pack.gold;
  return { gold: d.gold, gem: d.gem, addGold: pack.gold };
}

function buySkill({ player, params, catalog }) {
  const d = player.data;
  const pack = findPack(catalog.shop.skill, packageId(params));
  pay(d, pack.price, currencyOf(pack));
  d.skill[pack.name] = (d.skill[pack.name] || 0) + (pack.quantity || 1);
  return { gold: d.gold, gem: d.gem, skill: d.skill, name: pack.name };
}

function buyChest({ player, params, catalog, rng }) {
  const d = player.data;
  const pack = findPack(catalog.shop.chest, packageId(params));
  pay(d, pack.price, currencyOf(pack));
  return openChest(d, catalog, pack.name, rng);
}

function newPacks({ player, catalog }) {
  const bought = player.data.boughtPacks || {};
  return catalog.newPacks.map(({ id, name, package: pkg, price, oldPrice, gem, gold }) =>
    ({ id, name, package: pkg, price, oldPrice, gem: gem || 0, gold: gold || 0, bought: bought[id] ? 1 : 0 }));
}

// ---- store purchases (8, 10, 28) ----
// The dev server knows only the desktop sandbox store, whose receipt is
// "sandbox-receipt:<orderId>:<product id>"; anything else is refused, and so is every receipt
// unless the server accepts sandbox receipts (a setting, on in test mode). The report names
// the pack by its store product id ("package") or by its shop id. One credit per order id: a
// resent report gets the first reply again.
const SANDBOX_RECEIPT = 'sandbox-receipt:';

function orderOf(params) {
  const data = isObj(params.data) ? params.data : {};
  if (typeof data.orderId === 'string' && data.orderId) return data.orderId;
  return typeof params.orderId === 'string' ? params.orderId : '';
}

// A refusal names the order it refuses, so the client can settle that order (and stop sending
// it) instead of keeping it for ever.
function purchase(kind) {
  const credit = purchaseCredit(kind);
  return (ctx) => {
    const orderId = orderOf(ctx.params);
    try {
      return credit(ctx);
    } catch (e) {
      if (e instanceof ApiError && orderId && !e.extra.orderId) e.extra = { ...e.extra, orderId };
      throw e;
    }
  };
}

const sum = (v) => (Array.isArray(v) ? v.reduce((a, b) => a + (Number(b) || 0), 0) : Number(v) || 0);

function purchaseCredit(kind) {
  return ({ player, params, catalog, store, sandboxReceipts, rng }) => {
    const d = player.data;
    const orderId = orderOf(params) || text(params, 'orderId');
    const prior = store.order(orderId);
    if (prior && prior.uid !== player.uid) fail(EC.NOT_ALLOWED, 'order belongs to another player');
    if (prior) return prior.reply;
    const receipt = text(params, 'receipt', 65536);
    const product = params.packageId;
    if (typeof product !== 'string' && typeof product !== 'number') fail(EC.BAD_REQUEST, 'missing "packageId"');
    if (!sandboxReceipts || receipt !== `${SANDBOX_RECEIPT}${orderId}:${product}`) fail(EC.BAD_REQUEST, 'receipt refused');
    const lists = { gem: catalog.shop.gem, special: catalog.shop.special, newPack: catalog.newPacks }[kind];
    const pack = (lists || []).find((x) => x.package === String(product) || String(x.id) === String(product));
    if (!pack) fail(EC.BAD_REQUEST, 'no such package');
    if (kind === 'newPack' && d.boughtPacks && d.boughtPacks[pack.id]) fail(EC.NOT_ALLOWED, 'pack already bought');
    const addGem = sum(pack.gem);
    const addGold = sum(pack.gold);
    d.gem += addGem;
    d.gold += addGold;
    if (kind === 'gem') d.buyGem = 1;
    if (kind === 'newPack') (d.boughtPacks || (d.boughtPacks = {}))[pack.id] = 1;
    const reply = {
      ec: EC.OK, orderId, name: pack.name, addGem, addGold, gem: d.gem, gold: d.gold,
      cards: {}, sandbox: 1, currency: 'USD', money: Number(pack.price) || 0, buyGem: d.buyGem,
    };
    // A bundle's chests are opened here, in the same transaction; the first is shown.
    const chests = Array.isArray(pack.chest) ? pack.chest : [];
    for (const c of chests) {
      const count = Math.max(0, Math.min(10, Number(c && c.count) || 1));
      for (let i = 0; i < count; i++) {
        const opened = openChest(d, catalog, c && c.name, rng);
        if (!reply.chest) reply.chest = opened;
      }
    }
    Object.assign(reply, { gem: d.gem, gold: d.gold, hero: d.hero, heroCard: d.heroCard });
    store.addOrder(orderId, player.uid, reply);
    return reply;
  };
}

// ---- lucky wheel ----
function wheelState(d, catalog, now) {
  const day = profile.dayOf(now);
  if (!d.wheel || d.wheel.day !== day) d.wheel = { day, free: catalog.wheel.freeSpins, ads: catalog.wheel.adsSpins };
  return d.wheel;
}

function wheel({ player, catalog, now }) {
  const w = wheelState(player.data, catalog, now);
  return { list: catalog.wheel.list, spinRemain: w.free, adsSpinCount: w.ads, buyPrice: catalog.wheel.buyPrice };
}

function spin(mode) {
  return ({ player, catalog, now, rng }) => {
    const d = player.data;
    const w = wheelState(d, catalog, now);
    if (mode === 'free') {
      if (w.free < 1) fail(EC.NOT_ENOUGH, 'no free spin left');
      w.free -= 1;
    } else if (mode === 'ads') {
      if (w.ads < 1) fail(EC.NOT_ENOUGH, 'no video spin left');
      w.ads -= 1;
    } else {
      pay(d, catalog.wheel.buyPrice, 'gem');
    }
    const list = catalog.wheel.list;
    const index = Math.min(list.length - 1, Math.floor(rng() * list.length));
    const slot = list[index];
    const base = { index, type: slot.type, name: slot.name, addGold: 0, addGem: 0, addEnergy: 0 };
    if (slot.type === 'gold') d.gold += (base.addGold = slot.value);
    else if (slot.type === 'gem') d.gem += (base.addGem = slot.value);
    else if (slot.type === 'energy') base.addEnergy = slot.value;
    else Object.assign(base, openChest(d, catalog, slot.name, rng), { type: slot.type, index });
    return {
      hero: d.hero, heroCard: d.heroCard, gold: d.gold, gem: d.gem, ...base,
      spinRemain: w.free, adsSpinCount: w.ads,
    };
  };
}

const HANDLERS = {
  [ID.BUY_GOLD]: buyGold,
  [ID.IAP_GEM]: purchase('gem'),
  [ID.IAP_NEW_PACK]: purchase('newPack'),
  [ID.NEW_PACKS]: newPacks,
  [ID.SHOP]: shopListing,
  [ID.BUY_SKILL]: buySkill,
  [ID.BUY_CHEST]: buyChest,
  [ID.IAP_OTHER]: purchase('special'),
  [ID.WHEEL]: wheel,
  [ID.SPIN_VIDEO]: spin('ads'),
  [ID.SPIN_GEM]: spin('gem'),
  [ID.SPIN_FREE]: spin('free'),
};

module.exports = { HANDLERS, ID };
