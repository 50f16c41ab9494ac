'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const Database = require('better-sqlite3');
const { Store } = require('../src/store');

test('the arena top list comes from the rating index, best first, ties by uid', () => {
  const store = new Store(':memory:');
  try {
    // [elo in the document (undefined: never rated), name]
    const players = [[1200, 'a'], [undefined, 'b'], [0, 'c'], [1200, 'd'], [1500, 'e'], [999, 'f']];
    for (const [elo, name] of players) {
      const p = store.create(`dev-${name}`, { name, avatar: `av-${name}` });
      if (elo !== undefined) {
        p.data.elo = elo;
        store.save(p);
      }
    }
    assert.deepStrictEqual(store.topByElo(4).map((p) => [p.name, p.elo]), [['e', 1500], ['a', 1200], ['d', 1200], ['b', 1000]]);
    assert.deepStrictEqual(store.topByElo(10).slice(-2).map((p) => [p.name, p.elo, p.avatar]), [['f', 999, 'av-f'], ['c', 0, 'av-c']]);
    const plan = store.db.prepare(`EXPLAIN QUERY PLAN SELECT uid FROM players ORDER BY elo DESC, uid LIMIT 10`).all()
      .map((r) => r.detail).join('; ');
    assert.match(plan, /USING (COVERING )?INDEX players_elo/);
    assert.doesNotMatch(plan, /TEMP B-TREE/);
  } finally {
    store.close();
  }
});

test('a database from before the rating column gets it, rated from the stored progress', () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'bv-store-'));
  const file = path.join(dir, 'old.db');
  try {
    const old = new Database(file);
    old.exec(`CREATE TABLE players (uid INTEGER PRIMARY KEY AUTOINCREMENT, device_id TEXT UNIQUE, fb_id TEXT UNIQUE,
      session_hash TEXT, data TEXT NOT NULL, created_ms INTEGER NOT NULL, updated_ms INTEGER NOT NULL)`);
    const add = old.prepare('INSERT INTO players (device_id, data, created_ms, updated_ms) VALUES (?, ?, 0, 0)');
    add.run('x', JSON.stringify({ name: 'x', elo: 900 }));
    add.run('y', JSON.stringify({ name: 'y', elo: 1300 }));
    old.close();
    const store = new Store(file);
    assert.deepStrictEqual(store.topByElo(10).map((p) => [p.name, p.elo]), [['y', 1300], ['x', 900]]);
    store.close();
    // Opening it again finds the column in place.
    new Store(file).close();
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});
