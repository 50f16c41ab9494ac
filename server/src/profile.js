'use strict';
// The player's progress document and the profile fields sent at login.

const DAY_MS = 24 * 3600 * 1000;

function fresh(catalog) {
  const s = catalog.start;
  return {
    name: '',
    avatar: '',
    gold: s.gold,
    gem: s.gem,
    heroSlot: s.heroSlot,
    hero: { ...s.hero },
    heroCard: { ...s.heroCard },
    skill: { ...s.skill },
    levelArray: [],
    research: {},      // building -> {level, completeAt (ms, 0 = none)}
    buyGem: 0,
    lastLoginDay: -1,
    loginStreak: 0,
    stats: { wins: 0, kills: 0, battles: 0 },
    tasks: null,       // {day, progress, status, paid}
    dailyReward: null, // {day, index, paid, delivered, sessionHash}
    achievements: {},  // id -> {level, announced}
    wheel: null,       // {day, free, ads}
    videoGoldAt: 0,    // ms when free video gold is available again
    lastResult: null,  // {requestId, reply, doubled}
  };
}

function dayOf(ms) { return Math.floor(ms / DAY_MS); }

// Research levels as the client reads them; a finished research counts as the next level.
function settleResearch(data, now) {
  for (const r of Object.values(data.research)) {
    if (r.completeAt && r.completeAt <= now) {
      r.level += 1;
      r.completeAt = 0;
    }
  }
}

function objectsView(data, now) {
  settleResearch(data, now);
  const out = {};
  for (const [name, r] of Object.entries(data.research)) {
    out[name] = { level: r.level, completeTime: r.completeAt ? Math.ceil((r.completeAt - now) / 1000) : 0 };
  }
  return out;
}

function totalStars(data) { return data.levelArray.reduce((a, b) => a + b, 0); }

// Whether a progression is worth asking about: a level won or a purchase made.
function hasProgress(data) {
  return data.levelArray.length > 0 || data.buyGem !== 0;
}

function summary(data) {
  return { level: data.levelArray.length + 1, star: totalStars(data), gold: data.gold, gem: data.gem };
}

// Profile fields of the login reply.
function view(player, catalog, now = Date.now()) {
  const d = player.data;
  return {
    buyGem: d.buyGem,
    avatar: d.avatar,
    name: d.name || `Player ${player.uid}`,
    hero: d.hero,
    heroCard: d.heroCard,
    skill: d.skill,
    levelArray: d.levelArray,
    objects: objectsView(d, now),
    gold: d.gold,
    gem: d.gem,
    heroSlot: d.heroSlot,
    waitAds: Math.max(0, Math.ceil((d.videoGoldAt - now) / 1000)),
  };
}

module.exports = { fresh, view, hasProgress, summary, objectsView, settleResearch, totalStars, dayOf };
