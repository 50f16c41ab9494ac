'use strict';
// Player progress in SQLite. A player row holds the account links (device, Facebook id), the
// hash of the current session and the progress as one JSON document; the arena rating is an
// indexed column computed from that document, so that the arena's top list reads ten rows.
// Paid arena entries are kept here until their match is settled, so that a stop or a crash
// can give them back.
const fs = require('fs');
const path = require('path');
const crypto = require('crypto');
const Database = require('better-sqlite3');

const SCHEMA = `
CREATE TABLE IF NOT EXISTS players (
  uid INTEGER PRIMARY KEY AUTOINCREMENT,
  device_id TEXT UNIQUE,
  fb_id TEXT UNIQUE,
  session_hash TEXT,
  data TEXT NOT NULL,
  created_ms INTEGER NOT NULL,
  updated_ms INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS players_session ON players (session_hash);
CREATE TABLE IF NOT EXISTS orders (
  order_id TEXT PRIMARY KEY,
  uid INTEGER NOT NULL,
  reply TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS arena_entries (
  uid INTEGER PRIMARY KEY,
  price INTEGER NOT NULL,
  bet INTEGER NOT NULL
);
`;

const ELO_START = 1000;
// The player's rating as stored in the progress document, ELO_START until rated.
const ELO_COLUMN = `elo INTEGER GENERATED ALWAYS AS (coalesce(json_extract(data, '$.elo'), ${ELO_START})) VIRTUAL`;

function hashSession(session) {
  return crypto.createHash('sha256').update(String(session)).digest('hex');
}

function newSession() {
  return crypto.randomBytes(24).toString('hex');
}

class Store {
  constructor(file) {
    if (file !== ':memory:') fs.mkdirSync(path.dirname(path.resolve(file)), { recursive: true });
    this.db = new Database(file);
    this.db.pragma('journal_mode = WAL');
    this.db.pragma('busy_timeout = 2000');
    this.db.exec(SCHEMA);
    // Databases from before the rating column get it here (a virtual column: nothing rewritten).
    if (!this.db.pragma('table_xinfo(players)').some((c) => c.name === 'elo')) {
      this.db.exec(`ALTER TABLE players ADD COLUMN ${ELO_COLUMN}`);
    }
    this.db.exec('CREATE INDEX IF NOT EXISTS players_elo ON players (elo DESC, uid)');
    const p = (sql) => this.db.prepare(sql);
    this.q = {
      byDevice: p('SELECT * FROM players WHERE device_id = ?'),
      byFb: p('SELECT * FROM players WHERE fb_id = ?'),
      byUid: p('SELECT * FROM players WHERE uid = ?'),
      bySession: p('SELECT * FROM players WHERE session_hash = ?'),
      insert: p('INSERT INTO players (device_id, data, created_ms, updated_ms) VALUES (?, ?, ?, ?)'),
      save: p('UPDATE players SET data = ?, updated_ms = ? WHERE uid = ?'),
      setSession: p('UPDATE players SET session_hash = ? WHERE uid = ?'),
      setDevice: p('UPDATE players SET device_id = ? WHERE uid = ?'),
      setFb: p('UPDATE players SET fb_id = ? WHERE uid = ?'),
      order: p('SELECT uid, reply FROM orders WHERE order_id = ?'),
      addOrder: p('INSERT INTO orders (order_id, uid, reply) VALUES (?, ?, ?)'),
      topByElo: p(`SELECT uid, elo, json_extract(data, '$.name') AS name, json_extract(data, '$.avatar') AS avatar
                   FROM players ORDER BY elo DESC, uid LIMIT ?`),
      topRated: p(`SELECT uid, elo, json_extract(data, '$.name') AS name, json_extract(data, '$.avatar') AS avatar
                   FROM players WHERE json_extract(data, '$.elo') IS NOT NULL ORDER BY elo DESC, uid LIMIT ?`),
      linked: p('SELECT * FROM players WHERE fb_id IS NOT NULL ORDER BY uid LIMIT ?'),
      allProgress: p('SELECT uid, data FROM players'),
      arenaEntry: p('SELECT price, bet FROM arena_entries WHERE uid = ?'),
      arenaEntries: p('SELECT uid, price, bet FROM arena_entries ORDER BY uid'),
      addArenaEntry: p('INSERT INTO arena_entries (uid, price, bet) VALUES (?, ?, ?)'),
      removeArenaEntry: p('DELETE FROM arena_entries WHERE uid = ?'),
    };
  }

  close() { this.db.close(); }

  // Runs fn inside one transaction; a throw rolls every change back.
  tx(fn) { return this.db.transaction(fn)(); }

  static rowToPlayer(row) {
    if (!row) return null;
    return {
      uid: row.uid,
      deviceId: row.device_id,
      fbId: row.fb_id,
      sessionHash: row.session_hash,
      data: JSON.parse(row.data),
    };
  }

  byDevice(deviceId) { return Store.rowToPlayer(this.q.byDevice.get(String(deviceId))); }
  byFb(fbId) { return Store.rowToPlayer(this.q.byFb.get(String(fbId))); }
  byUid(uid) { return Store.rowToPlayer(this.q.byUid.get(uid)); }
  bySession(session) {
    if (typeof session !== 'string' || session === '') return null;
    return Store.rowToPlayer(this.q.bySession.get(hashSession(session)));
  }

  // The `limit` best rated players, best first, ties by uid: [{uid, elo, name, avatar}].
  topByElo(limit) { return this.q.topByElo.all(limit); }
  // The same, of the players who have a rating (played an arena match).
  topRated(limit) { return this.q.topRated.all(limit); }

  // Players linked to a social account, by uid.
  linkedPlayers(limit) { return this.q.linked.all(limit).map(Store.rowToPlayer); }
  // Every player's uid and progress (the leaderboards rank them all).
  allProgress() { return this.q.allProgress.all().map((r) => ({ uid: r.uid, data: JSON.parse(r.data) })); }

  // Arena entries paid and not yet settled: {price, bet} per player.
  arenaEntry(uid) { return this.q.arenaEntry.get(uid) || null; }
  arenaEntries() { return this.q.arenaEntries.all(); }
  addArenaEntry(uid, price, bet) { this.q.addArenaEntry.run(uid, price, bet); }
  removeArenaEntry(uid) { this.q.removeArenaEntry.run(uid); }

  create(deviceId, data) {
    const now = Date.now();
    const info = this.q.insert.run(deviceId === null ? null : String(deviceId), JSON.stringify(data), now, now);
    return this.byUid(Number(info.lastInsertRowid));
  }

  save(player) { this.q.save.run(JSON.stringify(player.data), Date.now(), player.uid); }

  // Gives the player a fresh session and returns it; only its hash is stored.
  startSession(player) {
    const s = newSession();
    player.sessionHash = hashSession(s);
    this.q.setSession.run(player.sessionHash, player.uid);
    return s;
  }

  sessionMatches(player, session) {
    if (!player || !player.sessionHash || typeof session !== 'string' || session === '') return false;
    const a = Buffer.from(player.sessionHash, 'hex');
    const b = Buffer.from(hashSession(session), 'hex');
    return a.length === b.length && crypto.timingSafeEqual(a, b);
  }

  setDevice(player, deviceId) {
    this.q.setDevice.run(deviceId === null ? null : String(deviceId), player.uid);
    player.deviceId = deviceId;
  }

  setFb(player, fbId) {
    this.q.setFb.run(fbId === null ? null : String(fbId), player.uid);
    player.fbId = fbId;
  }

  // The first reply to an order: {uid, reply}, or null when the order is new.
  order(orderId) {
    const row = this.q.order.get(String(orderId));
    return row ? { uid: row.uid, reply: JSON.parse(row.reply) } : null;
  }

  addOrder(orderId, uid, reply) { this.q.addOrder.run(String(orderId), uid, JSON.stringify(reply)); }
}

module.exports = { Store, hashSession, ELO_START };
