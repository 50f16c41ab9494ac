'use strict';
// Battle results checked by playing their replay again. The game sends with every result
// (request 21, and 46 in the arena) the battle's replay: level, difficulty, seed, game-data
// version, squad and every command at its battle frame. The verifier runs the game's own
// headless runner on it (`brennvale replay FILE`, built from the same battle code) under a time
// and memory limit, a bounded number at a time, and the level and arena results refuse a result
// whose outcome, stars, coins or kills differ from what the replay gives, whose replay does not
// reproduce its own hash (a record cut short or edited), or whose squad claims more than the
// player owns.
const { spawn } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { EC, fail } = require('./errors');
const { isObj } = require('./params');
const profile = require('./profile');

const MODES = ['off', 'present', 'required'];
const MAX_REPLAY_BYTES = 512 * 1024;

// The runner's printed lines as numbers and words.
function parseRun(stdout) {
  const field = (name) => {
    const m = stdout.match(new RegExp(`^${name}: (.*)$`, 'm'));
    return m ? m[1].trim() : undefined;
  };
  const refused = /\((\d+) refused\)/.exec(field('commands') || '');
  return {
    won: field('result') === 'won',
    stars: Number(field('stars')),
    coins: Number(field('coins')),
    kills: Number(field('kills')),
    hash: field('hash'),
    refused: refused ? Number(refused[1]) : 0,
  };
}

class Verifier {
  // program: the runner; mode: 'off' | 'present' (replays sent are checked) | 'required' (a
  // result without one is refused); timeoutMs and memoryMb limit each run; jobs runs at once.
  constructor({ program, mode = 'present', timeoutMs = 20000, memoryMb = 1024, jobs = os.cpus().length } = {}) {
    if (!MODES.includes(mode)) throw new Error(`bad verification mode ${mode} (off, present or required)`);
    this.program = program;
    this.mode = program ? mode : 'off';
    this.timeoutMs = timeoutMs;
    this.memoryMb = memoryMb;
    this.jobs = Math.max(1, jobs);
    this.running = 0;
    this.waiting = [];
    this.dir = null;
    this.serial = 0;
    this.stats = { runs: 0, totalMs: 0, samples: [] };  // samples: the last 10000 runs' ms
  }

  // Whether a request needs a run before it is answered.
  wants(params) {
    return this.mode !== 'off' && params && params.replay !== undefined;
  }

  // Plays the replay (with online, as an arena battle); resolves (never rejects) with
  // { ok, reason, won, stars, coins, kills, ms }.
  run(replay, { online = false } = {}) {
    return new Promise((resolve) => {
      const start = () => {
        this.running += 1;
        this.runNow(replay, online).then((verdict) => {
          this.running -= 1;
          const next = this.waiting.shift();
          if (next) next();
          resolve(verdict);
        });
      };
      if (this.running < this.jobs) start(); else this.waiting.push(start);
    });
  }

  async runNow(replay, online) {
    const began = Date.now();
    const done = (v) => {
      v.ms = Date.now() - began;
      this.stats.runs += 1;
      this.stats.totalMs += v.ms;
      if (this.stats.samples.push(v.ms) > 10000) this.stats.samples.shift();
      return v;
    };
    if (!replay || typeof replay !== 'object' || Array.isArray(replay)) return done({ ok: false, bad: true, reason: 'the replay is not a JSON object' });
    const text = JSON.stringify(replay);
    if (text.length > MAX_REPLAY_BYTES) return done({ ok: false, bad: true, reason: 'the replay is too large' });
    if (!this.dir) this.dir = fs.mkdtempSync(path.join(os.tmpdir(), 'bv-verify-'));
    const file = path.join(this.dir, `replay-${process.pid}-${++this.serial}.json`);
    fs.writeFileSync(file, text);
    try {
      const { code, signal, stdout, stderr } = await this.spawn(file, online);
      if (signal || code === null) return done({ ok: false, retry: true, reason: `the verifier stopped (${signal || 'no exit code'})` });
      const r = parseRun(stdout);
      if (code === 2) return done({ ok: false, bad: true, reason: `the replay cannot be played: ${stderr.trim().split('\n').pop() || 'bad replay'}` });
      if (code === 1) return done({ ok: false, bad: true, reason: 'the replay does not reproduce its own battle (cut or edited)', ...r });
      if (code !== 0) return done({ ok: false, retry: true, reason: `the verifier failed (exit ${code})` });
      if (r.refused > 0) return done({ ok: false, bad: true, reason: `the battle refused ${r.refused} of the replay's commands`, ...r });
      return done({ ok: true, ...r });
    } finally {
      fs.rm(file, { force: true }, () => {});
    }
  }

  spawn(file, online) {
    return new Promise((resolve) => {
      // The address-space limit in KiB, then the runner itself (exec: the limit is its own).
      const kib = Math.max(65536, Math.floor(this.memoryMb * 1024));
      const args = ['replay', ...(online ? ['--online'] : []), file];
      const child = spawn('/bin/sh', ['-c', 'ulimit -v "$1" && shift && exec "$@"', 'verify', String(kib), this.program, ...args], {
        stdio: ['ignore', 'pipe', 'pipe'],
      });
      let stdout = '';
      let stderr = '';
      child.stdout.on('data', (d) => { if (stdout.length < 65536) stdout += d; });
      child.stderr.on('data', (d) => { if (stderr.length < 65536) stderr += d; });
      const timer = setTimeout(() => child.kill('SIGKILL'), this.timeoutMs);
      child.on('error', (e) => { stderr += String(e); });
      child.on('close', (code, signal) => {
        clearTimeout(timer);
        resolve({ code, signal, stdout, stderr });
      });
    });
  }

  close() {
    if (this.dir) fs.rmSync(this.dir, { recursive: true, force: true });
    this.dir = null;
  }
}

// The squad a replay says the battle was fought with, against what the player owns: the battle
// takes each entry's research level and uses as they stand, so a client could otherwise claim
// upgrades it never bought. Towers of the catalogue, as many as the slots; heroes the player
// owns (a level above 1 or a card, as the game counts them) at most at their level; skills at
// most with the uses bought; research no further than the player's. Commands may only use what
// the squad holds (the battle would build, deploy or cast anything it is given). Throws.
const SQUAD_KINDS = ['tower', 'hero', 'skill'];
const COMMAND_KINDS = { tower: 0, hero: 1, heroMove: 1, skill: 2 };  // the key naming a squad entry

function checkSquad(replay, data, catalog, now) {
  const squad = replay.squad;
  if (!Array.isArray(squad) || squad.length === 0) fail(EC.BAD_RESULT, 'the replay names no squad');
  profile.settleResearch(data, now);
  const owned = (map, key) => (isObj(map) && Object.hasOwn(map, key) && Number.isInteger(map[key]) ? map[key] : 0);
  const researched = (name) => (Object.hasOwn(data.research, name) ? data.research[name].level : 0);
  const slots = catalog.squadSlots || [];
  const names = SQUAD_KINDS.map(() => new Set());
  for (const e of squad) {
    if (!isObj(e) || !Number.isInteger(e.kind) || !SQUAD_KINDS[e.kind] || typeof e.name !== 'string') fail(EC.BAD_RESULT, 'bad squad entry in the replay');
    const { kind, name } = e;
    const research = Number.isInteger(e.research) ? e.research : 0;
    const uses = Number.isInteger(e.remain) ? e.remain : 0;
    const what = `the replay's ${SQUAD_KINDS[kind]} ${name}`;
    if (names[kind].has(name)) fail(EC.BAD_RESULT, `${what} is in the squad twice`);
    names[kind].add(name);
    if (names[kind].size > slots[kind]) fail(EC.BAD_RESULT, `the replay's squad has more than ${slots[kind]} ${SQUAD_KINDS[kind]}s`);
    let allowed;
    if (kind === 0) {
      if (Array.isArray(catalog.towers) && !catalog.towers.includes(name)) fail(EC.BAD_RESULT, `${what} is no tower of the game`);
      allowed = researched(name);
    } else if (kind === 1) {
      const key = Object.hasOwn(catalog.heroNames || {}, name) ? catalog.heroNames[name] : name;
      if (!Object.hasOwn(catalog.heroes, key)) fail(EC.BAD_RESULT, `${what} is no hero of the game`);
      const level = owned(data.hero, key);
      if (level <= 1 && owned(data.heroCard, key) <= 0) fail(EC.BAD_RESULT, `${what} is not the player's`);
      allowed = Math.max(0, level - 1);
    } else {
      if (!catalog.skills.includes(name)) fail(EC.BAD_RESULT, `${what} is no skill of the game`);
      const bought = owned(data.skill, name);
      if (uses > bought) fail(EC.BAD_RESULT, `${what} has ${uses} uses; the player has ${bought}`);
      allowed = researched(name);
    }
    if (research > allowed) fail(EC.BAD_RESULT, `${what} is at research level ${research}; the player's is ${allowed}`);
  }
  const commands = Array.isArray(replay.commands) ? replay.commands : [];
  commands.forEach((c, i) => {
    for (const [key, kind] of Object.entries(COMMAND_KINDS)) {
      if (isObj(c) && typeof c[key] === 'string' && !names[kind].has(c[key])) {
        fail(EC.BAD_RESULT, `the replay's command ${i} uses the ${SQUAD_KINDS[kind]} ${c[key]}, which its squad does not hold`);
      }
    }
  });
}

// For every battle result (levels and the arena): throws (refusing the result) unless the
// verdict agrees with the claim and the replay's squad is the player's. claimed: { level, star,
// gold, kills }; verdict: what Verifier.run gave, or undefined when the request had no replay;
// mode: the verifier's; player: { data, catalog, now }. True when the replay was played and
// agrees, false when there was none to check.
function judge(mode, replay, verdict, claimed, player) {
  if (mode === 'off') return false;
  if (replay === undefined) {
    if (mode === 'required') fail(EC.BAD_RESULT, 'the result has no replay');
    return false;
  }
  if (!verdict) fail(EC.INTERNAL, 'the result was not verified; send it again');
  if (!verdict.ok) fail(verdict.retry ? EC.INTERNAL : EC.BAD_RESULT, verdict.reason);
  checkSquad(replay, player.data, player.catalog, player.now);
  const differs = [];
  if (replay.level !== claimed.level) differs.push(`level ${claimed.level}, replay ${replay.level}`);
  if (verdict.stars !== claimed.star) differs.push(`stars ${claimed.star}, replay ${verdict.stars}`);
  if (Math.floor(verdict.coins) !== Math.floor(claimed.gold)) differs.push(`coins ${Math.floor(claimed.gold)}, replay ${Math.floor(verdict.coins)}`);
  if (verdict.kills !== claimed.kills) differs.push(`kills ${claimed.kills}, replay ${verdict.kills}`);
  if (differs.length) fail(EC.BAD_RESULT, `the result differs from its replay: ${differs.join('; ')}`);
  return true;
}

// The skills a verified replay cast, by name (each cast the battle took is one use).
function castsOf(replay) {
  const casts = {};
  for (const c of Array.isArray(replay.commands) ? replay.commands : []) {
    if (isObj(c) && typeof c.skill === 'string') casts[c.skill] = (Object.hasOwn(casts, c.skill) ? casts[c.skill] : 0) + 1;
  }
  return casts;
}

module.exports = { Verifier, judge, checkSquad, castsOf, parseRun, MODES };
