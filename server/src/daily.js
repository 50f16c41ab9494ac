'use strict';
// The daily side of the game: the login reward calendar, the daily tasks with their bonus, and
// the achievements with their three steps. Days are the server's own (its clock, which tests
// move). Every reward is paid once: a second collect of a reward already paid answers as the
// first collect did, with the player's current totals, and pays nothing.
const { EC, fail } = require('./errors');
const { int, isObj } = require('./params');
const profile = require('./profile');
const { openChest } = require('./rewards');

const ID = { ACHIEVEMENTS: 1, COLLECT_ACHIEVEMENT: 2, TASKS: 3, REWARD_COUNT: 4, COLLECT_TASK: 5 };
const COLLECTED = 2;
const WAITING = 1;

// ---- login reward ----
// Seven-day cycle: awardType 1 gold, 2 gems, 3 chest ("name" is the chest kind). A day missed
// starts the cycle again.
const DAILY_CYCLE = [
  { awardType: 1, award: 100, name: '' },
  { awardType: 2, award: 5, name: '' },
  { awardType: 1, award: 200, name: '' },
  { awardType: 2, award: 10, name: '' },
  { awardType: 1, award: 500, name: '' },
  { awardType: 3, award: 1, name: 'Wooden Chest' },
  { awardType: 2, award: 30, name: '' },
];

// The login fields of the reward: on the first login of a day today's reward is paid; it is
// shown again by every later login until a socket authenticates with the session of the
// login that showed it last (then the client has that reply), so a lost login reply does not
// lose the popup. Nothing is paid twice. Call after the login's session is started.
function login(player, catalog, now, rng = Math.random) {
  const d = player.data;
  const today = profile.dayOf(now);
  if (d.lastLoginDay !== today) {
    d.loginStreak = d.lastLoginDay === today - 1 ? d.loginStreak + 1 : 1;
    d.lastLoginDay = today;
    const index = (d.loginStreak - 1) % DAILY_CYCLE.length;
    const e = DAILY_CYCLE[index];
    const paid = { addGold: 0, addGem: 0 };
    if (e.awardType === 1) d.gold += (paid.addGold = e.award);
    else if (e.awardType === 2) d.gem += (paid.addGem = e.award);
    else {
      // The chest's kind travels as "chestName": "name" is the player's in a login reply.
      const chest = openChest(d, catalog, e.name, rng);
      Object.assign(paid, { addGold: chest.addGold, addGem: chest.addGem, cards: chest.cards, chestName: chest.chestName });
    }
    d.dailyReward = { day: today, index, paid, delivered: false, sessionHash: null };
  }
  const r = d.dailyReward && d.dailyReward.day === today ? d.dailyReward : null;
  const out = { dailyLoginAwardNew: DAILY_CYCLE.map((e) => ({ ...e })), dailyLogin: r ? r.index + 1 : 1, addGold: 0, addGem: 0 };
  if (r && !r.delivered) {
    Object.assign(out, r.paid);
    r.sessionHash = player.sessionHash;
  }
  return out;
}

// A socket authenticated with the player's current session: when that session's login showed
// the reward, the reward has reached the client. True when that changed the player.
function authenticated(player) {
  const r = player.data.dailyReward;
  if (!r || r.delivered || !r.sessionHash || r.sessionHash !== player.sessionHash) return false;
  r.delivered = true;
  return true;
}

// ---- battle record ----
// A count of the battle record read leniently: the result check refuses impossible kills;
// anything else malformed counts as nothing rather than failing a paid result.
function count(v) { return Number.isSafeInteger(v) && v > 0 ? v : 0; }
function recordMap(record, key) { return isObj(record) && isObj(record[key]) ? record[key] : {}; }
function builds(record, name) {
  const b = recordMap(record, 'building');
  const one = (x) => (isObj(x) ? count(x.build) : 0);
  return name === undefined ? Object.values(b).reduce((s, x) => s + one(x), 0) : one(Object.hasOwn(b, name) ? b[name] : null);
}
function skillUses(record, name) {
  const s = recordMap(record, 'skill');
  return Object.hasOwn(s, name) ? count(s[name]) : 0;
}

// ---- daily tasks ----
// Kind ids the client knows: 2 a squad unit ("objectName"), 3 opens the upgrades, 5 needs a
// hero, 6 the bonus, 7 a skill ("objectName"); the others open their level. Each day has the
// first task and two of the rest, in turn.
const TASK_FIRST = { id: 1, name: 'Win 2 battles', goal: 2, award: 100, awardType: 1, mode: 1, on: (e) => (e.win ? 1 : 0) };
const TASK_POOL = [
  { id: 4, name: 'Defeat 150 monsters', goal: 150, award: 150, awardType: 1, mode: 2, on: (e) => e.kills },
  { id: 8, name: 'Earn 5 stars', goal: 5, award: 5, awardType: 2, mode: 3, on: (e) => e.stars },
  { id: 2, name: 'Build 6 Archer Towers', goal: 6, award: 120, awardType: 1, mode: 0, objectName: 'Archer Tower', on: (e) => builds(e.record, 'Archer Tower') },
  { id: 7, name: 'Cast Meteor 3 times', goal: 3, award: 5, awardType: 2, mode: 0, objectName: 'Meteor', on: (e) => skillUses(e.record, 'Meteor') },
  { id: 5, name: 'Win a battle without losing a hero', goal: 1, award: 8, awardType: 2, mode: 0, on: (e) => (e.win && isObj(e.record) && e.record.noHeroDie === 1 ? 1 : 0) },
  { id: 9, name: 'Build 20 towers', goal: 20, award: 200, awardType: 1, mode: 0, on: (e) => builds(e.record) },
];
const TASK_BONUS = { id: 6, name: 'Daily bonus', award: 10, awardType: 2, mode: 0 };

function tasksOf(day) {
  const n = TASK_POOL.length;
  const i = ((day % n) + n) % n;
  return [TASK_FIRST, TASK_POOL[i], TASK_POOL[(i + 1) % n]];
}

// Today's state, started afresh at the day boundary: {day, progress, status, paid}.
function today(d, now) {
  const day = profile.dayOf(now);
  if (!d.tasks || d.tasks.day !== day) d.tasks = { day, progress: {}, status: {}, paid: {} };
  if (!d.tasks.paid) d.tasks.paid = {};
  return d.tasks;
}

const tasks = {
  // A battle's result: {win, kills, stars, record (the battle record as sent)}.
  progress(d, event, now = Date.now()) {
    const t = today(d, now);
    const defs = tasksOf(t.day);
    for (const def of defs) {
      const p = Math.min(def.goal, (t.progress[def.id] || 0) + count(def.on(event)));
      t.progress[def.id] = p;
      if (p >= def.goal && !t.status[def.id]) t.status[def.id] = WAITING;
    }
    if (defs.every((x) => t.status[x.id]) && !t.status[TASK_BONUS.id]) t.status[TASK_BONUS.id] = WAITING;
  },
  list(d, now = Date.now()) {
    const t = today(d, now);
    const defs = tasksOf(t.day);
    const level = d.levelArray.length + 1;
    const done = defs.filter((x) => t.status[x.id]).length;
    const row = (def, progress, goal) => ({
      id: def.id, name: def.name, status: t.status[def.id] || 0, progress, goal,
      award: def.award, awardType: def.awardType, objectName: def.objectName || '', mode: def.mode, level,
    });
    return [...defs.map((def) => row(def, t.progress[def.id] || 0, def.goal)), row(TASK_BONUS, done, defs.length)];
  },
};

function grant(d, awardType, amount) {
  if (awardType === 1) d.gold += amount;
  else d.gem += amount;
  return awardType === 1 ? { addGold: amount, addGem: 0 } : { addGold: 0, addGem: amount };
}

function collectTask({ player, params, now }) {
  const d = player.data;
  const id = int(params, 'missionId');
  const t = today(d, now);
  const def = id === TASK_BONUS.id ? TASK_BONUS : tasksOf(t.day).find((x) => x.id === id);
  if (!def) fail(EC.BAD_REQUEST, 'no such task today');
  if (t.status[id] === COLLECTED) return { ...t.paid[id], gold: d.gold, gem: d.gem };
  if (t.status[id] !== WAITING) fail(EC.NOT_ALLOWED, 'task not finished');
  t.status[id] = COLLECTED;
  t.paid[id] = grant(d, def.awardType, def.award);
  return { ...t.paid[id], gold: d.gold, gem: d.gem };
}

// ---- achievements ----
const ACHIEVEMENT_DEFS = [
  { id: 1, name: 'Conqueror', desc: 'Win %d battles', goals: [3, 20, 50], awards: [100, 300, 1000], awardType: 1, stat: (d) => d.stats.wins },
  { id: 2, name: 'Monster Slayer', desc: 'Defeat %d monsters', goals: [300, 2000, 10000], awards: [5, 20, 50], awardType: 2, stat: (d) => d.stats.kills },
  { id: 3, name: 'Star Collector', desc: 'Earn %d stars', goals: [10, 40, 100], awards: [10, 30, 100], awardType: 2, stat: (d) => profile.totalStars(d) },
];

// {level (steps collected), announced (steps announced after a battle), paid (last collect)}
function stateOf(d, id) {
  if (!d.achievements[id]) d.achievements[id] = { level: 0, announced: 0 };
  return d.achievements[id];
}

function achievementEntry(d, def) {
  const a = d.achievements[def.id] || { level: 0 };
  const i = Math.min(a.level, def.goals.length - 1);
  const goal = def.goals[i];
  const progress = Math.min(def.stat(d), goal);
  const waiting = a.level < def.goals.length && progress >= goal;
  return {
    id: def.id, name: def.name, desc: def.desc.replace('%d', String(goal)), award: String(def.awards[i]),
    awardType: def.awardType, progress, goal, level: a.level, status: waiting ? WAITING : 0,
  };
}

function achievements({ player, params }) {
  const d = player.data;
  const onlyAward = Number(params.onlyAward) === 1 ? 1 : 0;
  let list = ACHIEVEMENT_DEFS.map((def) => achievementEntry(d, def));
  if (onlyAward) {
    // Only the steps finished since the last announcement, each announced once.
    list = list.filter((e) => {
      const a = stateOf(d, e.id);
      if (e.status !== WAITING || a.announced > a.level) return false;
      a.announced = a.level + 1;
      return true;
    });
  }
  return { achievements: list, onlyAward };
}

function collectAchievement({ player, params }) {
  const d = player.data;
  const id = int(params, 'achievementId');
  const def = ACHIEVEMENT_DEFS.find((x) => x.id === id);
  if (!def) fail(EC.BAD_REQUEST, 'no such achievement');
  const a = stateOf(d, id);
  if (achievementEntry(d, def).status !== WAITING) {
    // The step collected last, asked for again: its answer, nothing paid.
    if (a.paid) return { ...achievementEntry(d, def), ...a.paid, gold: d.gold, gem: d.gem };
    fail(EC.NOT_ALLOWED, 'achievement not finished');
  }
  const award = def.awards[a.level];
  a.level += 1;
  a.paid = grant(d, def.awardType, award);
  return { ...achievementEntry(d, def), ...a.paid, gold: d.gold, gem: d.gem };
}

// The task button's badge: today's tasks (the bonus included) finished and not collected, as
// the task list counts them.
function rewardCount({ player, now }) {
  return { count: tasks.list(player.data, now).filter((x) => x.status === WAITING).length };
}

const HANDLERS = {
  [ID.ACHIEVEMENTS]: achievements,
  [ID.COLLECT_ACHIEVEMENT]: collectAchievement,
  [ID.TASKS]: ({ player, now }) => tasks.list(player.data, now),
  [ID.REWARD_COUNT]: rewardCount,
  [ID.COLLECT_TASK]: collectTask,
};

module.exports = { HANDLERS, tasks, login, authenticated, tasksOf, skillUses, DAILY_CYCLE, TASK_POOL, ACHIEVEMENT_DEFS };
