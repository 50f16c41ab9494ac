'use strict';
// Socket "api" requests by id. Each handler gets {player, params, catalog, now, rng} inside one
// transaction, changes player.data and returns the reply ("ec" 0 is added when missing).
// Every price, balance and battle result is checked here, never taken from the client.
const { EC, fail } = require('./errors');
const profile = require('./profile');
const { tasks, skillUses } = require('./daily');

const ID = {
  ACHIEVEMENTS: 1, COLLECT_ACHIEVEMENT: 2, TASKS: 3, REWARD_COUNT: 4, COLLECT_TASK: 5,
  BUY_GOLD: 6, IAP_GEM: 8, IAP_NEW_PACK: 10, NEW_PACKS: 11, MAP_FRIENDS: 16, FRIEND_LIST: 17,
  INVITES: 19, LEVEL_RESULT: 21, RESEARCH_GOLD: 22, RESEARCH_VIDEO: 23, RESEARCH_GEM: 24,
  SHOP: 25, BUY_SKILL: 26, BUY_CHEST: 27, IAP_OTHER: 28, DOUBLE_GOLD: 29, VIDEO_GOLD: 30,
  SEASON_RANK: 31, SEASON_REWARDS: 32, CLAIM_RANK: 33, HERO_UP: 34, EVENT_RANK: 35,
  EVENT_REWARDS: 36, CLAIM_IAP_RANK: 37, WHEEL: 38, SPIN_VIDEO: 39, SPIN_GEM: 40, SPIN_FREE: 41,
  ARENA_INFO: 42, ARENA_FOUND: 43, ARENA_END: 44, ARENA_FIGHT: 45, ARENA_RESULT: 46, CLAIM_GIFT: 47,
};

const { int, text, pay } = require('./params');
const verify = require('./verify');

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

// Every reported battle, a level's or the arena's: the bounds above, then (when the server
// verifies results) its replay played again and its squad against the player's. The skill uses
// the battle cast are spent, as the game spent them (the casts of a verified replay, else the
// battle record's counts), so that a later battle cannot claim them again. Returns {coins, kills}.
function verifiedBattle({ player, params, catalog, now, verifyMode = 'off', verdict }, level, star) {
  const d = player.data;
  const { coins, kills } = checkBattle(catalog, level, star, params.gold, params.task);
  const verified = verify.judge(verifyMode, params.replay, verdict, { level, star, gold: params.gold, kills }, { data: d, catalog, now });
  const casts = verified ? verify.castsOf(params.replay) : null;
  for (const name of Object.keys(d.skill)) {
    const used = casts ? (Object.hasOwn(casts, name) ? casts[name] : 0) : skillUses(params.task, name);
    if (used > 0 && Number.isInteger(d.skill[name])) d.skill[name] = Math.max(0, d.skill[name] - used);
  }
  return { coins, kills };
}

const GAME_ID_MAX = 64;
const REQUEST_ID_MAX = 64;

function levelResult(ctx) {
  const { player, params, catalog, now } = ctx;
  const d = player.data;
  const level = int(params, 'level', { min: 1, max: catalog.levelCount });
  const star = int(params, 'star', { min: 0, max: 3 });
  // The arena's match id ("" for a level); it reaches nothing stored.
  const gameId = params.gameId === undefined ? '' : params.gameId;
  if (typeof gameId !== 'string' || gameId.length > GAME_ID_MAX) fail(EC.BAD_REQUEST, 'bad "gameId"');
  // A resent result (the client retries after a lost reply) carries the same request id and is
  // answered again, not paid twice; two battles that came out alike are two results.
  const requestId = params.requestId === undefined ? '' : text(params, 'requestId', REQUEST_ID_MAX);
  if (requestId && d.lastResult && d.lastResult.requestId === requestId) return d.lastResult.reply;

  if (level > d.levelArray.length + 1) fail(EC.BAD_RESULT, 'level is locked');
  const before = d.levelArray[level - 1] || 0;
  if (star > 0 && before < star - 1) fail(EC.BAD_RESULT, 'difficulty is locked');
  const { coins, kills } = verifiedBattle(ctx, level, star);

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
  d.lastResult = { requestId, reply, doubled: false };
  return reply;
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

// ---- social and arena listings (nothing to show on a dev server) ----
const ranking = () => ({ name: 'Season 1', status: 1, remainTime: 7 * 24 * 3600, data: [] });

const HANDLERS = {
  [ID.MAP_FRIENDS]: () => ({}),
  [ID.FRIEND_LIST]: () => ({ friends: [], current: 0, goal: 5 }),
  [ID.INVITES]: ({ player }) => ({ gold: player.data.gold, addGold: 0, gem: player.data.gem, addGem: 0, current: 0, goal: 5 }),
  [ID.LEVEL_RESULT]: levelResult,
  [ID.RESEARCH_GOLD]: researchGold,
  [ID.RESEARCH_VIDEO]: researchVideo,
  [ID.RESEARCH_GEM]: researchGem,
  [ID.DOUBLE_GOLD]: doubleGold,
  [ID.VIDEO_GOLD]: videoGold,
  [ID.SEASON_RANK]: ranking,
  [ID.SEASON_REWARDS]: ranking,
  [ID.EVENT_RANK]: ranking,
  [ID.EVENT_REWARDS]: ranking,
  [ID.HERO_UP]: heroUp,
  [ID.ARENA_INFO]: (ctx) => ctx.arena.info(ctx),
  [ID.ARENA_FIGHT]: (ctx) => ctx.arena.fight(ctx),
  [ID.ARENA_RESULT]: (ctx) => ctx.arena.result(ctx),
  [ID.CLAIM_RANK]: () => fail(EC.NOT_ALLOWED, 'no reward to claim'),
  [ID.CLAIM_IAP_RANK]: () => fail(EC.NOT_ALLOWED, 'no reward to claim'),
  [ID.CLAIM_GIFT]: () => fail(EC.NOT_ALLOWED, 'no gift to claim'),
};

// Each feature's own module replaces the rows of its ids.
for (const feature of ['./shop', './daily', './social']) Object.assign(HANDLERS, require(feature).HANDLERS);
// The reward counter also offers the ranking rewards that can be claimed.
const countRewards = HANDLERS[ID.REWARD_COUNT];
HANDLERS[ID.REWARD_COUNT] = (ctx) => ({ ...countRewards(ctx), ...require('./social').topAwards(ctx) });

module.exports = { HANDLERS, ID, checkBattle, verifiedBattle, int };
