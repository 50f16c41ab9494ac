'use strict';
// Arena matchmaking and results. Players queue with request 45 (the battle price in gold and the
// bet in gems are taken at once), are paired (or given a bot after a while), get push 43, report
// with request 46, and get push 44 once the match is decided. Queue and matches live in memory;
// what each player paid is kept in the store until the match is settled, and whatever is still
// there when the server stops or starts (after a crash) is given back: the match is void.
const crypto = require('crypto');
const { EC, fail } = require('./errors');
const { checkBattle, int } = require('./api');
const profile = require('./profile');
const { ELO_START } = require('./store');

const ELO_K = 32;
const BOT_UID = 0;

const eloOf = (data) => (Number.isInteger(data.elo) ? data.elo : ELO_START);

function defaults(catalog) {
  return { pvpPrice: 100, tax: 10, betRange: [10, 20, 50], botAfterMs: 3000, resultTimeoutMs: 120000, ...(catalog.arena || {}) };
}

class Arena {
  // push(uid, {id, result}) sends to every socket of that player.
  constructor({ store, catalog, push }) {
    this.store = store;
    this.catalog = catalog;
    this.rules = defaults(catalog);
    this.push = push;
    this.queue = [];            // [{uid, bet, timer}]
    this.matches = new Map();   // gameId -> {players: [{uid, bet}], reports: Map, timer}
    this.where = new Map();     // uid -> gameId, or '' while queued
    const back = this.refundAll();
    if (back > 0) console.error(`arena: gave back ${back} unsettled ${back === 1 ? 'entry' : 'entries'} of the last run`);
  }

  // Gives every unsettled entry back (price and bet) and forgets it; returns how many.
  refundAll() {
    return this.store.tx(() => {
      const entries = this.store.arenaEntries();
      for (const e of entries) {
        const pl = this.store.byUid(e.uid);
        if (pl) {
          pl.data.gold += e.price;
          pl.data.gem += e.bet;
          this.store.save(pl);
        }
        this.store.removeArenaEntry(e.uid);
      }
      return entries.length;
    });
  }

  card(uid) {
    if (uid === BOT_UID) return { name: 'Arena Bot', uid: BOT_UID, avatar: '', elo: ELO_START, star: 0 };
    const p = this.store.byUid(uid);
    const d = p.data;
    return { name: d.name || `Player ${uid}`, uid, avatar: d.avatar, elo: eloOf(d), star: profile.totalStars(d) };
  }

  // 42: the ten best rated, from the store's rating index.
  info() {
    const players = this.store.topByElo(10)
      .map((p) => ({ avatar: p.avatar, name: p.name || `Player ${p.uid}`, uid: p.uid, elo: p.elo }));
    const r = this.rules;
    return { data: players, tax: String(r.tax), pvpPrice: r.pvpPrice, betRange: r.betRange };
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
    after(() => {
      this.where.set(player.uid, '');
      this.enqueue(player.uid, bet);
    });
    const c = this.card(player.uid);
    return { name: c.name, uid: c.uid, avatar: c.avatar, elo: c.elo, gold: d.gold, gem: d.gem };
  }

  enqueue(uid, bet) {
    const other = this.queue.find((q) => q.uid !== uid);
    if (other) {
      clearTimeout(other.timer);
      this.queue.splice(this.queue.indexOf(other), 1);
      this.startMatch({ uid: other.uid, bet: other.bet }, { uid, bet });
      return;
    }
    const entry = { uid, bet };
    entry.timer = setTimeout(() => {
      this.queue.splice(this.queue.indexOf(entry), 1);
      this.startMatch({ uid, bet }, { uid: BOT_UID, bet: 0 });
    }, this.rules.botAfterMs);
    entry.timer.unref();
    this.queue.push(entry);
  }

  startMatch(a, b) {
    const gameId = crypto.randomBytes(8).toString('hex');
    this.matches.set(gameId, { players: [a, b], reports: new Map(), timer: null });
    const msg = { id: 43, result: { ec: EC.OK, gameId, player1: this.card(a.uid), player2: this.card(b.uid) } };
    for (const p of [a, b]) {
      if (p.uid !== BOT_UID) {
        this.where.set(p.uid, gameId);
        setImmediate(() => this.push(p.uid, msg));
      }
    }
  }

  // 46
  result({ player, params, catalog, after }) {
    const gameId = typeof params.gameId === 'string' ? params.gameId : '';
    const m = this.matches.get(gameId);
    if (!m || !m.players.some((p) => p.uid === player.uid)) fail(EC.NOT_ALLOWED, 'no such match');
    if (m.reports.has(player.uid)) return {};
    const level = int(params, 'level', { min: 1 });
    const star = int(params, 'star', { min: 0, max: 3 });
    const { coins } = checkBattle(catalog, level, star, params.gold, params.task);
    after(() => this.report(gameId, player.uid, { win: star > 0, coins }));
    return {};
  }

  report(gameId, uid, outcome) {
    const m = this.matches.get(gameId);
    if (!m || m.reports.has(uid)) return;
    m.reports.set(uid, { ...outcome, order: m.reports.size });
    const humans = m.players.filter((p) => p.uid !== BOT_UID);
    if (humans.every((p) => m.reports.has(p.uid))) {
      this.resolve(gameId);
    } else if (!m.timer) {
      m.timer = setTimeout(() => this.resolve(gameId), this.rules.resultTimeoutMs);
      m.timer.unref();
    }
  }

  // The winner: a win beats a loss, then more coins, then the earlier report. Against the bot
  // the player's own outcome decides.
  resolve(gameId) {
    const m = this.matches.get(gameId);
    if (!m) return;
    clearTimeout(m.timer);
    this.matches.delete(gameId);
    const outcome = (p) => m.reports.get(p.uid) || { win: false, coins: -1, order: 99 };
    let winner;
    const [a, b] = m.players;
    if (b.uid === BOT_UID) winner = outcome(a).win ? a : b;
    else {
      const x = outcome(a);
      const y = outcome(b);
      winner = (x.win !== y.win ? x.win : x.coins !== y.coins ? x.coins > y.coins : x.order <= y.order) ? a : b;
    }
    const elo = (p) => this.card(p.uid).elo;
    for (const p of m.players) {
      if (p.uid === BOT_UID) continue;
      this.where.delete(p.uid);
      const other = p === a ? b : a;
      const won = p === winner;
      const reply = this.store.tx(() => {
        const pl = this.store.byUid(p.uid);
        const d = pl.data;
        const mine = eloOf(d);
        const expected = 1 / (1 + 10 ** ((elo(other) - mine) / 400));
        const addElo = Math.round(ELO_K * ((won ? 1 : 0) - expected));
        d.elo = Math.max(0, mine + addElo);
        // The winner gets the bet back and wins as much again, less the tax.
        const addGem = won ? p.bet - Math.floor((p.bet * this.rules.tax) / 100) : 0;
        if (won) d.gem += p.bet + addGem;
        this.store.save(pl);
        this.store.removeArenaEntry(p.uid);
        return { ec: EC.OK, isWin: won ? 1 : 0, gem: d.gem, addGem, elo: d.elo, addElo: d.elo - mine };
      });
      this.push(p.uid, { id: 44, result: reply });
    }
  }

  // The player's last socket went away: a queued player gets the bet back, a player in a match
  // has lost it.
  leave(uid) {
    const gameId = this.where.get(uid);
    if (gameId === undefined) return;
    if (gameId === '') {
      const i = this.queue.findIndex((q) => q.uid === uid);
      if (i >= 0) {
        const [q] = this.queue.splice(i, 1);
        clearTimeout(q.timer);
        this.store.tx(() => {
          const pl = this.store.byUid(uid);
          pl.data.gem += q.bet;
          this.store.save(pl);
          this.store.removeArenaEntry(uid);
        });
      }
      this.where.delete(uid);
      return;
    }
    this.report(gameId, uid, { win: false, coins: -1 });
  }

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

module.exports = { Arena, BOT_UID };
