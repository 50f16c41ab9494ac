'use strict';
// Arena matchmaking and results. A player queues with request 45: the battle price in gold and
// the bet in gems are taken at once and kept in the store as the player's entry until the match
// is settled. Players with the same bet are paired (or, when the rules allow, given a bot after a
// while) and told with push 43; each reports its battle with request 46; push 44 tells both the
// outcome once the match is decided. A match that cannot be played (a player gone before the
// battle starts, a server that stops or starts after a crash) is void: every entry in it is given
// back, price and bet. Queue and matches live in memory; entries, ratings and balances in the
// store, so a restart loses nothing that was paid.
const crypto = require('crypto');
const { EC, fail } = require('./errors');
const { int } = require('./params');
const profile = require('./profile');
const { ELO_START } = require('./store');

const ELO_K = 32;
const BOT_UID = 0;
// Settled and void matches remembered, so that a late report gets a clear answer.
const FINISHED_KEPT = 10000;

const eloOf = (data) => (Number.isInteger(data.elo) ? data.elo : ELO_START);

// The expected score of a player rated `mine` against one rated `other`, and the whole-number
// rating change a match brings it.
function expectedScore(mine, other) { return 1 / (1 + 10 ** ((other - mine) / 400)); }
function eloChange(mine, other, won) { return Math.round(ELO_K * ((won ? 1 : 0) - expectedScore(mine, other))); }

// Which of two reports wins: a win beats a loss, then more coins, then the earlier report. A
// player who never reported has lost. True when `x` wins.
function firstWins(x, y) {
  if (x.win !== y.win) return x.win;
  if (x.coins !== y.coins) return x.coins > y.coins;
  return x.order <= y.order;
}
const NO_REPORT = { win: false, coins: -1, order: Infinity };

// The gems a winner gets on top of its bet back: as much again, less the tax (percent).
function winnings(bet, tax) { return bet - Math.floor((bet * tax) / 100); }

function defaults(catalog) {
  return {
    pvpPrice: 100,
    tax: 10,
    betRange: [10, 20, 50],
    botAfterMs: 3000,          // a player alone meets the bot after this; 0: never
    startDelayMs: 3000,        // push 43 to the battle's start (the clients' start popup)
    resultTimeoutMs: 120000,   // the first report to the match's end without the second
    battleTimeoutMs: 900000,   // the start to the match's end without any report
    ...(catalog.arena || {}),
  };
}

// Checks a reported battle and gives its outcome {win, coins}; throws an ApiError when it cannot
// have happened. The default is the levels' check, with the replay played again when the server
// verifies results; a test can put another in its place.
function defaultCheck(ctx) {
  const { verifiedBattle } = require('./api');
  const level = int(ctx.params, 'level', { min: 1 });
  const star = int(ctx.params, 'star', { min: 0, max: 3 });
  const { coins } = verifiedBattle(ctx, level, star);
  return { win: star > 0, coins };
}

class Arena {
  // push(uid, {id, result}) sends to every socket of that player. `rules` overrides the
  // catalogue's arena rules; `check` the report check (defaultCheck).
  constructor({ store, catalog, push, rules = {}, check = defaultCheck }) {
    this.store = store;
    this.catalog = catalog;
    this.rules = { ...defaults(catalog), ...rules };
    this.push = push;
    this.check = check;
    this.queue = [];            // [{uid, bet, timer}]
    this.matches = new Map();   // gameId -> {players: [{uid, bet}], reports: Map, startAt, timer}
    this.where = new Map();     // uid -> gameId, or '' while queued
    this.finished = new Map();  // gameId -> [uid, uid] of settled and void matches, oldest first
    const back = this.refundAll();
    if (back > 0) console.error(`arena: gave back ${back} unsettled ${back === 1 ? 'entry' : 'entries'} of the last run`);
  }

  // Gives every unsettled entry back (price and bet) and forgets it; returns how many.
  refundAll() {
    return this.store.tx(() => {
      const entries = this.store.arenaEntries();
      for (const e of entries) this.refund(e.uid);
      return entries.length;
    });
  }

  // Gives the player's entry back, once: the entry leaves the store with the refund. Returns
  // the player's balances afterwards (null for an unknown player).
  refund(uid) {
    return this.store.tx(() => {
      const pl = this.store.byUid(uid);
      const e = this.store.arenaEntry(uid);
      if (pl && e) {
        pl.data.gold += e.price;
        pl.data.gem += e.bet;
        this.store.save(pl);
      }
      this.store.removeArenaEntry(uid);
      return pl ? { gold: pl.data.gold, gem: pl.data.gem } : null;
    });
  }

  card(uid) {
    if (uid === BOT_UID) return { name: 'Arena Bot', uid: BOT_UID, avatar: '', elo: ELO_START, star: 0 };
    const d = this.store.byUid(uid).data;
    return { name: d.name || `Player ${uid}`, uid, avatar: d.avatar, elo: eloOf(d), star: profile.totalStars(d) };
  }

  // 42: the ten best rated, from the store's rating index, and the asker's balances (the
  // arena opens with them after a match that gave an entry back).
  info({ player }) {
    const players = this.store.topByElo(10)
      .map((p) => ({ avatar: p.avatar, name: p.name || `Player ${p.uid}`, uid: p.uid, elo: p.elo }));
    const r = this.rules;
    return { data: players, tax: String(r.tax), pvpPrice: r.pvpPrice, betRange: r.betRange, gold: player.data.gold, gem: player.data.gem };
  }

  // 45
  fight({ player, params, after }) {
    const d = player.data;
    const bet = int(params, 'bet', { min: 0 });
    if (bet !== 0 && !this.rules.betRange.includes(bet)) fail(EC.BAD_REQUEST, 'bet not offered');
    if (this.where.has(player.uid) || this.store.arenaEntry(player.uid)) fail(EC.NOT_ALLOWED, 'already in the arena');
    if (d.gold < this.rules.pvpPrice) fail(EC.NOT_ENOUGH, 'not enough gold');
    if (d.gem < bet) fail(EC.NOT_ENOUGH, 'not enough gems');
    d.gold -= this.rules.pvpPrice;
    d.gem -= bet;
    this.store.addArenaEntry(player.uid, this.rules.pvpPrice, bet);
    // Queued once the entry is committed.
    after(() => {
      this.where.set(player.uid, '');
      this.enqueue(player.uid, bet);
    });
    const c = this.card(player.uid);
    return { name: c.name, uid: c.uid, avatar: c.avatar, elo: c.elo, gold: d.gold, gem: d.gem };
  }

  // Pairs the player with the first one waiting with the same bet, or queues it.
  enqueue(uid, bet) {
    const other = this.queue.find((q) => q.uid !== uid && q.bet === bet);
    if (other) {
      clearTimeout(other.timer);
      this.queue.splice(this.queue.indexOf(other), 1);
      this.startMatch({ uid: other.uid, bet }, { uid, bet });
      return;
    }
    const entry = { uid, bet, timer: null };
    if (this.rules.botAfterMs > 0) {
      entry.timer = setTimeout(() => {
        this.queue.splice(this.queue.indexOf(entry), 1);
        this.startMatch({ uid, bet }, { uid: BOT_UID, bet });
      }, this.rules.botAfterMs);
      entry.timer.unref();
    }
    this.queue.push(entry);
  }

  startMatch(a, b) {
    const gameId = crypto.randomBytes(8).toString('hex');
    const m = { players: [a, b], reports: new Map(), startAt: Date.now() + this.rules.startDelayMs, timer: null };
    // Nobody reports: the match ends on its own.
    m.timer = setTimeout(() => this.resolve(gameId), this.rules.startDelayMs + this.rules.battleTimeoutMs);
    m.timer.unref();
    this.matches.set(gameId, m);
    const msg = { id: 43, result: { ec: EC.OK, gameId, player1: this.card(a.uid), player2: this.card(b.uid) } };
    for (const p of m.players) {
      if (p.uid === BOT_UID) continue;
      this.where.set(p.uid, gameId);
      setImmediate(() => this.push(p.uid, msg));
    }
  }

  // 46
  result(ctx) {
    const { player, params, after } = ctx;
    const gameId = typeof params.gameId === 'string' ? params.gameId : '';
    const m = this.matches.get(gameId);
    if (!m || !m.players.some((p) => p.uid === player.uid)) {
      const done = this.finished.get(gameId);
      fail(EC.NOT_ALLOWED, done && done.includes(player.uid) ? 'match already decided' : 'no such match');
    }
    if (m.reports.has(player.uid)) return {};  // a resent report: counted once
    const outcome = this.check(ctx);
    after(() => this.report(gameId, player.uid, outcome));
    return {};
  }

  report(gameId, uid, outcome) {
    const m = this.matches.get(gameId);
    if (!m || m.reports.has(uid)) return;
    m.reports.set(uid, { win: !!outcome.win, coins: outcome.coins, order: m.reports.size });
    const humans = m.players.filter((p) => p.uid !== BOT_UID);
    if (humans.every((p) => m.reports.has(p.uid))) {
      this.resolve(gameId);
    } else if (m.reports.size === 1) {
      clearTimeout(m.timer);
      m.timer = setTimeout(() => this.resolve(gameId), this.rules.resultTimeoutMs);
      m.timer.unref();
    }
  }

  // Forgets a match that ended, keeping who was in it for late reports.
  finish(gameId, m) {
    clearTimeout(m.timer);
    this.matches.delete(gameId);
    this.finished.set(gameId, m.players.map((p) => p.uid));
    if (this.finished.size > FINISHED_KEPT) this.finished.delete(this.finished.keys().next().value);
    for (const p of m.players) if (this.where.get(p.uid) === gameId) this.where.delete(p.uid);
  }

  // Decides the match from its reports, settles both entries (ratings from the ratings both
  // had before the match) and tells both players.
  resolve(gameId) {
    const m = this.matches.get(gameId);
    if (!m) return;
    this.finish(gameId, m);
    const [a, b] = m.players;
    const outcome = (p) => m.reports.get(p.uid) || NO_REPORT;
    const winner = b.uid === BOT_UID ? (outcome(a).win ? a : b) : (firstWins(outcome(a), outcome(b)) ? a : b);
    const before = new Map(m.players.map((p) => [p.uid, this.card(p.uid).elo]));
    for (const p of m.players) {
      if (p.uid === BOT_UID) continue;
      const other = p === a ? b : a;
      const won = p === winner;
      const reply = this.store.tx(() => {
        const pl = this.store.byUid(p.uid);
        const d = pl.data;
        const mine = before.get(p.uid);
        d.elo = Math.max(0, mine + eloChange(mine, before.get(other.uid), won));
        // The bet held for the match comes back to the winner with the winnings.
        const addGem = won ? winnings(p.bet, this.rules.tax) : 0;
        if (won) d.gem += p.bet + addGem;
        this.store.save(pl);
        this.store.removeArenaEntry(p.uid);
        return { ec: EC.OK, gameId, isWin: won ? 1 : 0, gem: d.gem, addGem, elo: d.elo, addElo: d.elo - mine };
      });
      setImmediate(() => this.push(p.uid, { id: 44, result: reply }));
    }
  }

  // A match that cannot be played: both entries back, both players told (push 44 with an error
  // and the balances after the refund).
  voidMatch(gameId, msg) {
    const m = this.matches.get(gameId);
    if (!m) return;
    this.finish(gameId, m);
    for (const p of m.players) {
      if (p.uid === BOT_UID) continue;
      const balances = this.refund(p.uid) || {};
      const result = { ec: EC.NOT_ALLOWED, msg, gameId, ...balances };
      setImmediate(() => this.push(p.uid, { id: 44, result }));
    }
  }

  // The player's last socket went away. Queued: the entry comes back. In a match whose battle
  // has not started: the match is void. In a battle: the player has lost it.
  leave(uid) {
    const gameId = this.where.get(uid);
    if (gameId === undefined) return;
    if (gameId === '') {
      const i = this.queue.findIndex((q) => q.uid === uid);
      if (i >= 0) clearTimeout(this.queue.splice(i, 1)[0].timer);
      this.where.delete(uid);
      this.refund(uid);
      return;
    }
    const m = this.matches.get(gameId);
    // A report says the battle was played, however early it came.
    if (m && m.reports.size === 0 && Date.now() < m.startAt) this.voidMatch(gameId, 'The other player left before the battle: your entry is given back.');
    else this.report(gameId, uid, NO_REPORT);
  }

  // How many players wait and how many matches run (the load script reads it).
  counts() { return { queued: this.queue.length, matches: this.matches.size }; }

  // The server stops: queued players and unfinished matches get their entries back.
  close() {
    for (const q of this.queue) clearTimeout(q.timer);
    for (const m of this.matches.values()) clearTimeout(m.timer);
    this.queue = [];
    this.matches.clear();
    this.where.clear();
    this.refundAll();
  }
}

module.exports = { Arena, BOT_UID, ELO_K, expectedScore, eloChange, winnings };
