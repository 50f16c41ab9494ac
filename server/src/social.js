'use strict';
// Socket "api" handlers of the social requests (friends, invitations, leaderboards and their
// rewards); they replace the rows of the same ids in api.js.
//
// Friends are players linked through the social kit: on this dev server every linked player
// is a friend of every other linked player. Periods (seasons and events) are calendar weeks of
// the server's clock; the season ranks by stars, the event by arena rating. A period's reward
// is paid once: a second claim answers as the first and pays nothing.
const { EC, fail } = require('./errors');
const { isObj, text } = require('./params');
const profile = require('./profile');

const ID = {
  MAP_FRIENDS: 16, FRIEND_LIST: 17, INVITES: 19, SEASON_RANK: 31, SEASON_REWARDS: 32, CLAIM_RANK: 33,
  EVENT_RANK: 35, EVENT_REWARDS: 36, CLAIM_IAP_RANK: 37, CLAIM_GIFT: 47,
};

const WEEK_MS = 7 * 24 * 3600 * 1000;
const TOP_ROWS = 50;
const MAX_FRIENDS = 500;
const INVITE_GOAL = 5;
const INVITE_GOLD = 20;
const GOAL_GEM = 50;
const MAX_INVITES_KEPT = 1000;
const MAX_INVITES_A_REQUEST = 50;

// What each place of a ranking wins when its period ends.
const SEASON_REWARDS = [
  { from: 1, to: 1, name: 'Season champion', hero: 'Knight', heroCount: 3, gem: 100, gold: 2000 },
  { from: 2, to: 3, name: 'Season runner-up', hero: 'Knight', heroCount: 2, gem: 60, gold: 1200 },
  { from: 4, to: 10, name: 'Season top ten', hero: 'Knight', heroCount: 1, gem: 30, gold: 600 },
];
const EVENT_REWARDS = [
  { from: 1, to: 1, name: 'Arena champion', gem: 80, gold: 1500 },
  { from: 2, to: 3, name: 'Arena runner-up', gem: 50, gold: 900 },
  { from: 4, to: 10, name: 'Arena top ten', gem: 20, gold: 400 },
];

const periodOf = (now) => Math.floor(now / WEEK_MS);
const remainOf = (now) => Math.ceil(((periodOf(now) + 1) * WEEK_MS - now) / 1000);
const levelOf = (data) => data.levelArray.length + 1;

function entryOf(uid, data) {
  return { uid, name: data.name || '', avatar: typeof data.avatar === 'string' ? data.avatar : '' };
}

// The linked players other than `player` (none while `player` is not linked).
function friendsOf(store, player) {
  if (!player.fbId) return [];
  return store.linkedPlayers(MAX_FRIENDS + 1).filter((p) => p.uid !== player.uid).slice(0, MAX_FRIENDS);
}

// Every player ranked by stars, then by uid: [{uid, name, avatar, point}].
function seasonRanking(store) {
  return store.allProgress()
    .map((p) => ({ ...entryOf(p.uid, p.data), point: profile.totalStars(p.data) }))
    .filter((e) => e.point > 0)
    .sort((a, b) => b.point - a.point || a.uid - b.uid);
}

// Players who never played the arena have no place in its ranking.
function eventRanking(store) {
  return store.topRated(1000).map((p) => ({ uid: p.uid, name: p.name || '', avatar: p.avatar || '', point: p.elo }));
}

// The first TOP_ROWS places, and the asker's own place when it is further down.
function listing(ranking, uid) {
  const rows = ranking.slice(0, TOP_ROWS).map((e, i) => ({ ...e, rank: String(i + 1) }));
  const mine = ranking.findIndex((e) => e.uid === uid);
  if (mine >= TOP_ROWS) rows.push({ ...ranking[mine], rank: String(mine + 1) });
  return rows;
}

function period(name, now, data) {
  return { name: `${name} ${periodOf(now)}`, status: 2, remainTime: remainOf(now), data };
}

function mapFriends({ player, store, catalog }) {
  const byLevel = {};
  for (const f of friendsOf(store, player)) {
    const level = String(Math.min(levelOf(f.data), catalog.levelCount));
    (byLevel[level] = byLevel[level] || []).push(entryOf(f.uid, f.data));
  }
  return byLevel;
}

function invitesOf(data) {
  if (!Array.isArray(data.invited)) data.invited = [];
  return data.invited;
}

function friendList({ player, store }) {
  const friends = friendsOf(store, player).map((f) => ({
    ...entryOf(f.uid, f.data), level: levelOf(f.data), star: String(profile.totalStars(f.data)),
  }));
  return { friends, current: invitesOf(player.data).length, goal: INVITE_GOAL };
}

// 19: the invitations the kit reported sent. Each friend counts and pays once; reaching the
// goal pays its gems once.
function invites({ player, params }) {
  const d = player.data;
  const list = params.friends;
  if (!Array.isArray(list) || list.length > MAX_INVITES_A_REQUEST) fail(EC.BAD_REQUEST, 'bad "friends"');
  const invited = invitesOf(d);
  let addGold = 0;
  let addGem = 0;
  for (const f of list) {
    if (typeof f !== 'string' || f === '' || f.length > 512) fail(EC.BAD_REQUEST, 'bad "friends"');
    if (invited.includes(f) || invited.length >= MAX_INVITES_KEPT) continue;
    invited.push(f);
    addGold += INVITE_GOLD;
  }
  if (invited.length >= INVITE_GOAL && !d.inviteGoalPaid) {
    d.inviteGoalPaid = true;
    addGem = GOAL_GEM;
  }
  d.gold += addGold;
  d.gem += addGem;
  const msg = addGold > 0 ? 'Invited successfully!' : 'Already invited: nothing more to earn.';
  return { gold: d.gold, addGold, gem: d.gem, addGem, current: invited.length, goal: INVITE_GOAL, msg };
}

function rewardFor(table, place) {
  return table.find((r) => place >= r.from && place <= r.to) || null;
}

// The places of a finished period, taken once when the next period's first player asks
// (this dev server keeps no ranking history, so that is the standing at the turn), per store.
const finalPlaces = new WeakMap();
function placesAt(kind, store, period) {
  let byKind = finalPlaces.get(store);
  if (!byKind) finalPlaces.set(store, (byKind = {}));
  const kept = byKind[kind];
  if (kept && kept.period === period) return kept.places;
  const ranking = kind === 'season' ? seasonRanking(store) : eventRanking(store);
  const places = new Map(ranking.slice(0, TOP_ROWS).map((e, i) => [e.uid, i + 1]));
  byKind[kind] = { period, places };
  return places;
}

// The reward the player may claim for the period before this one, or null; paid once a period.
function pendingAward(kind, { player, store, now }) {
  const d = player.data;
  const last = periodOf(now) - 1;
  const claimed = isObj(d.topClaims) ? d.topClaims : {};
  if (claimed[kind] && claimed[kind].period === last) return null;
  const place = placesAt(kind, store, last).get(player.uid) || 0;
  const reward = place > 0 ? rewardFor(kind === 'season' ? SEASON_REWARDS : EVENT_REWARDS, place) : null;
  if (!reward) return null;
  return {
    id: `${kind}-${last}`, title: reward.name, message: `Rank ${place} last ${kind === 'season' ? 'season' : 'event'}`,
    gold: reward.gold || 0, gem: reward.gem || 0, hero: reward.hero || '', heroCount: reward.heroCount || 0,
  };
}

// The awards reply 4 offers: {topAward, topIAPAward}, each present only when claimable.
function topAwards(ctx) {
  const out = {};
  const season = pendingAward('season', ctx);
  if (season) out.topAward = season;
  const event = pendingAward('event', ctx);
  if (event) out.topIAPAward = event;
  return out;
}

function claim(kind) {
  return (ctx) => {
    const { player, params, catalog } = ctx;
    const d = player.data;
    const giftId = text(params, 'giftId', 64);
    if (!isObj(d.topClaims)) d.topClaims = {};
    const done = d.topClaims[kind];
    if (done && done.id === giftId) return done.reply;  // a resent claim: the first answer, nothing paid
    const award = pendingAward(kind, ctx);
    if (!award || award.id !== giftId) fail(EC.NOT_ALLOWED, 'no reward to claim');
    d.gold += award.gold;
    d.gem += award.gem;
    let cards = {};
    if (award.hero && award.heroCount > 0 && catalog.heroes && catalog.heroes[award.hero] !== undefined) {
      d.heroCard[award.hero] = (d.heroCard[award.hero] || 0) + award.heroCount;
      if (!d.hero[award.hero]) d.hero[award.hero] = 1;
      cards = { [award.hero]: award.heroCount };
    }
    const reply = {
      ec: EC.OK, name: award.title, gold: d.gold, gem: d.gem, addGold: award.gold, addGem: award.gem,
      hero: d.hero, heroCard: d.heroCard, cards, sandbox: 1,
    };
    d.topClaims[kind] = { period: periodOf(ctx.now) - 1, id: giftId, reply };
    return reply;
  };
}

// 47: a gift the profile carries ("gift" {"id", ...}), paid once.
function claimGift({ player, params }) {
  const d = player.data;
  const giftId = text(params, 'giftId', 64);
  if (isObj(d.giftClaimed) && d.giftClaimed.id === giftId) return d.giftClaimed.reply;
  if (!isObj(d.gift) || d.gift.id !== giftId) fail(EC.NOT_ALLOWED, 'no gift to claim');
  const addGold = Number.isSafeInteger(d.gift.gold) && d.gift.gold > 0 ? d.gift.gold : 0;
  const addGem = Number.isSafeInteger(d.gift.gem) && d.gift.gem > 0 ? d.gift.gem : 0;
  d.gold += addGold;
  d.gem += addGem;
  const reply = { ec: EC.OK, name: 'gift', gold: d.gold, gem: d.gem, addGold, addGem, sandbox: 1 };
  d.giftClaimed = { id: giftId, reply };
  delete d.gift;
  return reply;
}

const HANDLERS = {
  [ID.MAP_FRIENDS]: mapFriends,
  [ID.FRIEND_LIST]: friendList,
  [ID.INVITES]: invites,
  [ID.SEASON_RANK]: (ctx) => period('Season', ctx.now, listing(seasonRanking(ctx.store), ctx.player.uid)),
  [ID.SEASON_REWARDS]: ({ now }) => period('Season', now, SEASON_REWARDS),
  [ID.EVENT_RANK]: (ctx) => period('Arena event', ctx.now, listing(eventRanking(ctx.store), ctx.player.uid)),
  [ID.EVENT_REWARDS]: ({ now }) => period('Arena event', now, EVENT_REWARDS),
  [ID.CLAIM_RANK]: claim('season'),
  [ID.CLAIM_IAP_RANK]: claim('event'),
  [ID.CLAIM_GIFT]: claimGift,
};

module.exports = { HANDLERS, topAwards, WEEK_MS, INVITE_GOAL, SEASON_REWARDS };
