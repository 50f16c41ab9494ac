'use strict';
// Socket "api" requests by id. Each handler gets {player, params, catalog, now, rng} inside one
// transaction, changes player.data and returns the reply ("ec" 0 is added when missing).
// Every price, balance and battle result is checked here, never taken from the client.
const { EC, ApiError, fail } = require('./errors');
const profile = require('./profile');
const { openChest, between } = require('./rewards');
const { tasks } = require('./daily');

const ID = {
  ACHIEVEMENTS: 1, COLLECT_ACHIEVEMENT: 2, TASKS: 3, REWARD_COUNT: 4, COLLECT_TASK: 5,
  BUY_GOLD: 6, IAP_GEM: 8, IAP_NEW_PACK: 10, NEW_PACKS: 11, MAP_FRIENDS: 16, FRIEND_LIST: 17,
  INVITES: 19, LEVEL_RESULT: 21, RESEARCH_GOLD: 22, RESEARCH_VIDEO: 23, RESEARCH_GEM: 24,
  SHOP: 25, BUY_SKILL: 26, BUY_CHEST: 27, IAP_OTHER: 28, DOUBLE_GOLD: 29, VIDEO_GOLD: 30,
  SEASON_RANK: 31, SEASON_REWARDS: 32, CLAIM_RANK: 33, HERO_UP: 34, EVENT_RANK: 35,
  EVENT_REWARDS: 36, CLAIM_IAP_RANK: 37, WHEEL: 38, SPIN_VIDEO: 39, SPIN_GEM: 40, SPIN_FREE: 41,
  ARENA_INFO: 42, ARENA_FOUND: 43, ARENA_END: 44, ARENA_FIGHT: 45, ARENA_RESULT: 46, CLAIM_GIFT: 47,
};

const { isObj, int, text, packageId, pay, currencyOf, findPack } = require('./params');

// ---- battle result ----
function monstersOf(catalog, level) {
  const n = catalog.monsters[level - 1];
  return Number.isInteger(n) && n >= 0 ? n : catalog.maxMonstersPerLevel;
}

function creepKills(task) {
  if (task === undefined || task === null) return 0;
  if (typeof task !== 'object' || Array.isArray(task)) fail(EC.BAD_RESULT, 'bad battle record');
  const creep = task.creep;
  if (creep === undefined || creep === null) return 0;
  if (typeof creep !== 'object' || Array.isArray(creep)) fail(EC.BAD_RESULT, 'bad battle record');
  let sum = 0;
  for (const v of Object.values(creep)) {
    if (typeof v !== 'number' || !Number.isInteger(v) || v < 0) fail(EC.BAD_RESULT, 'bad battle record');
    sum += v;
  }
  return sum;
}

// Checks the coins, stars and kills of a reported battle against what the level allows;
// returns {coins, kills}. Stars and levels against the player's progress are the caller's.
function checkBattle(catalog, level, star, gold, task) {
  if (typeof gold !== 'number' || !Number.isFinite(gold) || gold < 0) fail(EC.BAD_REQUEST, 'bad "gold"');
  const monsters = monstersOf(catalog, level);
  const kills = creepKills(task);
  if (kills > monsters) fail(EC.BAD_RESULT, 'more kills than monsters');
  // Coins are one per monster plus the win bonus.
  const coins = Math.floor(gold);
  const maxCoins = monsters + (star > 0 ? catalog.winTo : 0);
  if (coins > maxCoins) fail(EC.BAD_RESULT, 'impossible coins');
  if (star > 0 && coins < catalog.winFrom) fail(EC.BAD_RESULT, 'impossible coins');
  return { coins, kills };
}

function levelResult({ player, params, catalog, now }) {
  const d = player.data;
  const level = int(params, 'level', { min: 1, max: catalog.levelCount });
  const star = int(params, 'star', { min: 0, max: 3 });
  // A resent result (the client retries after a lost reply) is answered again, not paid twice.
  const key = JSON.stringify([level, params.gameId === undefined ? '' : params.gameId, star, params.gold, params.task === undefined ? null : params.task]);
  if (d.lastResult && d.lastResult.key === key) return d.lastResult.reply;

  if (level > d.levelArray.length + 1) fail(EC.BAD_RESULT, 'level is locked');
  const before = d.levelArray[level - 1] || 0;
  if (star > 0 && before < star - 1) fail(EC.BAD_RESULT, 'difficulty is locked');
  const { coins, kills } = checkBattle(catalog, level, star, params.gold, params.task);

  d.gold += coins;
  if (star > before) {
    while (d.levelArray.length < level) d.levelArray.push(0);
    d.levelArray[level - 1] = star;
  }
  d.stats.battles += 1;
  d.stats.kills += kills;
  if (star > 0) d.stats.wins += 1;
  tasks.progress(d, { win: star > 0, kills, stars: star, record: params.task }, now);
  const reply = { ec: EC.OK, gold: d.gold, level, addStar: star, addGold: coins };
  d.lastResult = { key, reply, doubled: false };
  return reply;
}

// ---- shop ----
function shopListing({ catalog, now }) {
  const s = catalog.shop;
  const period = s.promotionSeconds;
  const remainTime = period > 0 ? period - (Math.floor(now / 1000) % period) : 0;
  const special = s.special && s.special.length ? { ...s.special[0], remainTime } : undefined;
  const out = {
    chest: s.chest.map(({ id, name, price, priceType }) => ({ id, name, price, priceType })),
    gem: s.gem,
    gold: s.gold,
    skill: s.skill,
    remainTime,
  };
  if (special) out.special = special;
  return out;
}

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
  return catalog.newPacks.map(({ id, name, package: pkg, price, oldPrice }) =>
    ({ id, name, package: pkg, price, oldPrice, bought: bought[id] ? 1 : 0 }));
}

// In-app purchase reports (8, 10, 28). The dev server knows only the desktop sandbox store,
// whose receipt is "sandbox-receipt:<orderId>:<product id>"; anything else is refused, and so
// is every receipt unless the server accepts sandbox receipts (a setting, on in test mode). The
// report names the pack by its store product id ("package") or by its shop id. One credit per
// order id: a resent report gets the first reply again.
const SANDBOX_RECEIPT = 'sandbox-receipt:';

// A refusal names the order it refuses, so the client can settle that order (and stop sending
// it) instead of keeping it for ever.
function purchase(kind) {
  const credit = purchaseCredit(kind);
  return (ctx) => {
    const data = isObj(ctx.params.data) ? ctx.params.data : {};
    const orderId = typeof data.orderId === 'string' && data.orderId ? data.orderId
      : typeof ctx.params.orderId === 'string' ? ctx.params.orderId : '';
    try {
      return credit(ctx);
    } catch (e) {
      if (e instanceof ApiError && orderId && !e.extra.orderId) e.extra = { ...e.extra, orderId };
      throw e;
    }
  };
}

function purchaseCredit(kind) {
  return ({ player, params, catalog, store, sandboxReceipts }) => {
    const d = player.data;
    const data = isObj(params.data) ? params.data : {};
    const orderId = typeof data.orderId === 'string' && data.orderId ? data.orderId : text(params, 'orderId');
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
    const addGem = Number(pack.gem) || 0;
    let addGold = 0;
    if (Array.isArray(pack.gold)) addGold = pack.gold.reduce((a, b) => a + (Number(b) || 0), 0);
    else addGold = Number(pack.gold) || 0;
    d.gem += addGem;
    d.gold += addGold;
    if (kind === 'gem') d.buyGem = 1;
    if (kind === 'newPack') (d.boughtPacks || (d.boughtPacks = {}))[pack.id] = 1;
    const reply = {
      ec: EC.OK, orderId, name: pack.name, addGem, addGold, gem: d.gem, gold: d.gold,
      hero: d.hero, heroCard: d.heroCard, cards: {}, sandbox: 1, currency: 'USD',
      money: Number(pack.price) || 0, buyGem: d.buyGem,
    };
    store.addOrder(orderId, player.uid, reply);
    return reply;
  };
}

// ---- heroes and research ----
function heroUp({ player, params, catalog }) {
  const d = player.data;
  const hero = text(params, 'hero');
  if (!Object.hasOwn(catalog.heroes, hero)) fail(EC.BAD_REQUEST, 'no such hero');
  const level = Object.hasOwn(d.hero, hero) ? d.hero[hero] : 0;
  const cards = Object.hasOwn(d.heroCard, hero) ? d.heroCard[hero] : 0;
  if (level < 1 || (level === 1 && cards === 0)) fail(EC.NOT_ALLOWED, 'hero not owned');
  const def = catalog.heroes[hero];
  const max = Math.min(Number(def.max) || catalog.heroUpgrade.length + 1, catalog.heroUpgrade.length + 1);
  if (level + 1 > max) fail(EC.NOT_ALLOWED, 'hero at highest level');
  const step = catalog.heroUpgrade[level - 1];
  if (cards < step.card) fail(EC.NOT_ENOUGH, 'not enough cards');
  pay(d, step.gold, 'gold');
  d.heroCard[hero] = cards - step.card;
  d.hero[hero] = level + 1;
  return { hero: d.hero, heroCard: d.heroCard, gold: d.gold };
}

function researchReply(d, name, now, msg) {
  const out = { upgradeName: name, objects: profile.objectsView(d, now), gold: d.gold, gem: d.gem };
  if (msg) out.msg = msg;
  return out;
}

function researchState(d, catalog, params, now) {
  const name = text(params, 'name');
  const steps = Object.hasOwn(catalog.research, name) ? catalog.research[name] : undefined;
  if (!Array.isArray(steps)) fail(EC.BAD_REQUEST, 'no such building');
  profile.settleResearch(d, now);
  const r = Object.hasOwn(d.research, name) ? d.research[name] : (d.research[name] = { level: 0, completeAt: 0 });
  return { name, steps, r, running: r.completeAt > now };
}

function researchGold({ player, params, catalog, now }) {
  const d = player.data;
  const { name, steps, r, running } = researchState(d, catalog, params, now);
  if (running) fail(EC.NOT_ALLOWED, 'research already running');
  if (r.level >= steps.length) fail(EC.NOT_ALLOWED, 'research complete');
  const step = steps[r.level];
  pay(d, Number(step.gold) || 0, 'gold');
  const time = Math.max(0, Number(step.time) || 0);
  if (time === 0) r.level += 1;
  else r.completeAt = now + time * 1000;
  return researchReply(d, name, now);
}

function researchVideo({ player, params, catalog, now }) {
  const d = player.data;
  const { name, steps, r, running } = researchState(d, catalog, params, now);
  if (!running) fail(EC.NOT_ALLOWED, 'no research running');
  const ads = Math.max(0, Number(steps[r.level].ads) || 0);
  r.completeAt -= ads * 1000;
  return researchReply(d, name, now, `Research ${ads}s faster`);
}

function researchGem({ player, params, catalog, now }) {
  const d = player.data;
  const { name, steps, r, running } = researchState(d, catalog, params, now);
  if (!running) fail(EC.NOT_ALLOWED, 'no research running');
  const step = steps[r.level];
  const time = Number(step.time) || 0;
  const remaining = Math.ceil((r.completeAt - now) / 1000);
  const price = time > 0 ? Math.ceil((Number(step.gem) || 0) * remaining / time) : 0;
  pay(d, price, 'gem');
  r.level += 1;
  r.completeAt = 0;
  return researchReply(d, name, now);
}

// ---- videos ----
function doubleGold({ player, params }) {
  const d = player.data;
  const asked = int(params, 'gold', { min: 0 });
  const last = d.lastResult;
  if (!last || last.doubled) fail(EC.NOT_ALLOWED, 'nothing to double');
  // Only the gold the server paid for the last battle can be doubled, once.
  const add = Math.min(asked, last.reply.addGold);
  last.doubled = true;
  d.gold += add;
  return { gold: d.gold, addGold: add };
}

function videoGold({ player, catalog, now }) {
  const d = player.data;
  if (now < d.videoGoldAt) {
    fail(EC.NOT_ALLOWED, 'not yet', { waitAds: Math.ceil((d.videoGoldAt - now) / 1000) });
  }
  d.gold += catalog.videoGold;
  d.videoGoldAt = now + catalog.videoWaitSeconds * 1000;
  return { gold: d.gold, addGold: catalog.videoGold, waitAds: catalog.videoWaitSeconds };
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
    const index = Math.floor(rng() * list.length);
    const slot = list[index];
    const base = { index, type: slot.type, name: slot.name, addGold: 0, addGem: 0, addEnergy: 0 };
    if (slot.type === 'gold') d.gold += (base.addGold = slot.value);
    else if (slot.type === 'gem') d.gem += (base.addGem = slot.value);
    else if (slot.type === 'energy') base.addEnergy = slot.value;
    else Object.assign(base, openChest(d, catalog, slot.name, rng), { type: slot.type, index });
    return { hero: d.hero, heroCard: d.heroCard, gold: d.gold, gem: d.gem, ...base };
  };
}

// ---- social and arena listings (nothing to show on a dev server) ----
const ranking = () => ({ name: 'Season 1', status: 1, remainTime: 7 * 24 * 3600, data: [] });

const HANDLERS = {
  [ID.BUY_GOLD]: buyGold,
  [ID.IAP_GEM]: purchase('gem'),
  [ID.IAP_NEW_PACK]: purchase('newPack'),
  [ID.NEW_PACKS]: newPacks,
  [ID.MAP_FRIENDS]: () => ({}),
  [ID.FRIEND_LIST]: () => ({ friends: [], current: 0, goal: 5 }),
  [ID.INVITES]: ({ player }) => ({ gold: player.data.gold, addGold: 0, gem: player.data.gem, addGem: 0, current: 0, goal: 5 }),
  [ID.LEVEL_RESULT]: levelResult,
  [ID.RESEARCH_GOLD]: researchGold,
  [ID.RESEARCH_VIDEO]: researchVideo,
  [ID.RESEARCH_GEM]: researchGem,
  [ID.SHOP]: shopListing,
  [ID.BUY_SKILL]: buySkill,
  [ID.BUY_CHEST]: buyChest,
  [ID.IAP_OTHER]: purchase('special'),
  [ID.DOUBLE_GOLD]: doubleGold,
  [ID.VIDEO_GOLD]: videoGold,
  [ID.SEASON_RANK]: ranking,
  [ID.SEASON_REWARDS]: ranking,
  [ID.EVENT_RANK]: ranking,
  [ID.EVENT_REWARDS]: ranking,
  [ID.HERO_UP]: heroUp,
  [ID.WHEEL]: wheel,
  [ID.SPIN_VIDEO]: spin('ads'),
  [ID.SPIN_GEM]: spin('gem'),
  [ID.SPIN_FREE]: spin('free'),
  [ID.ARENA_INFO]: (ctx) => ctx.arena.info(ctx),
  [ID.ARENA_FIGHT]: (ctx) => ctx.arena.fight(ctx),
  [ID.ARENA_RESULT]: (ctx) => ctx.arena.result(ctx),
  [ID.CLAIM_RANK]: () => fail(EC.NOT_ALLOWED, 'no reward to claim'),
  [ID.CLAIM_IAP_RANK]: () => fail(EC.NOT_ALLOWED, 'no reward to claim'),
  [ID.CLAIM_GIFT]: () => fail(EC.NOT_ALLOWED, 'no gift to claim'),
};

// Each feature's own module replaces the rows of its ids.
for (const feature of ['./shop', './daily', './social']) Object.assign(HANDLERS, require(feature).HANDLERS);

module.exports = { HANDLERS, ID, checkBattle, int };
