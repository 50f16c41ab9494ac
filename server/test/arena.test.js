'use strict';
const test = require('node:test');
const assert = require('node:assert');
const crypto = require('crypto');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { io: connect } = require('socket.io-client');
const { start, testCatalog, spawnMain } = require('./helpers');

// Waits for the next message with that id, whatever comes before it.
function waitFor(c, id, ms = 2000) {
  return new Promise((resolve, reject) => {
    const t = setTimeout(() => reject(new Error(`no ${id}`)), ms);
    const on = (m) => {
      if (m && m.id === id) {
        clearTimeout(t);
        c.sock.off('api', on);
        resolve(m.result);
      }
    };
    c.sock.on('api', on);
  });
}

test('arena', async (t) => {
  const s = await start({ catalog: testCatalog({ arena: { pvpPrice: 100, tax: 10, betRange: [10, 20, 60], botAfterMs: 100 } }) });
  t.after(() => s.stop());

  await t.test('two players are paired, report, and the winner takes the bet less tax', async () => {
    const a = await s.client('arena-a');
    const b = await s.client('arena-b');
    const foundA = waitFor(a, 43);
    const foundB = waitFor(b, 43);
    const fa = await a.request(45, { bet: 20 });
    assert.deepStrictEqual([fa.ec, fa.gold, fa.gem], [0, a.login.gold - 100, a.login.gem - 20]);
    assert.strictEqual((await a.request(45, { bet: 0 })).ec, 409, 'already queued');
    assert.strictEqual((await b.request(45, { bet: 0 })).ec, 0);
    const [ga, gb] = await Promise.all([foundA, foundB]);
    assert.strictEqual(ga.gameId, gb.gameId);
    assert.deepStrictEqual([ga.player1.uid, ga.player2.uid].sort(), [a.login.uid, b.login.uid].sort());

    const endA = waitFor(a, 44);
    const endB = waitFor(b, 44);
    // A result with impossible coins is refused like an offline one.
    assert.strictEqual((await a.request(46, { level: 1, star: 3, gold: 1e6, gameId: ga.gameId })).ec, 422);
    assert.strictEqual((await a.request(46, { level: 1, star: 3, gold: 150, gameId: 'other' })).ec, 409);
    assert.strictEqual((await a.request(46, { level: 1, star: 3, gold: 150, gameId: ga.gameId })).ec, 0);
    assert.strictEqual((await b.request(46, { level: 1, star: 0, gold: 10, gameId: ga.gameId })).ec, 0);
    const [ra, rb] = await Promise.all([endA, endB]);
    assert.deepStrictEqual([ra.isWin, ra.addGem, ra.gem], [1, 18, a.login.gem + 18]);
    assert.ok(ra.addElo > 0 && ra.elo === 1000 + ra.addElo);
    assert.deepStrictEqual([rb.isWin, rb.addGem, rb.gem], [0, 0, b.login.gem]);
    assert.ok(rb.addElo < 0);
    // Settled: nothing left to give back at a stop.
    assert.deepStrictEqual(s.server.store.arenaEntries(), []);
    const info = await a.request(42);
    assert.strictEqual(info.data[0].uid, a.login.uid);
    assert.deepStrictEqual([info.tax, info.pvpPrice, info.betRange], ['10', 100, [10, 20, 60]]);
  });

  await t.test('alone, a player meets the bot; leaving the queue returns the bet', async () => {
    const c = await s.client('arena-c');
    const found = waitFor(c, 43);
    assert.strictEqual((await c.request(45, { bet: 60 })).ec, 402, 'not enough gems');
    assert.strictEqual((await c.request(45, { bet: 7 })).ec, 400, 'bet not offered');
    assert.strictEqual((await c.request(45, { bet: 10 })).ec, 0);
    const g = await found;
    assert.strictEqual(g.player2.uid, 0);
    const end = waitFor(c, 44);
    await c.request(46, { level: 1, star: 0, gold: 5, gameId: g.gameId });
    assert.strictEqual((await end).isWin, 0);

    const d = await s.client('arena-d');
    assert.strictEqual((await d.request(45, { bet: 10 })).ec, 0);
    d.sock.close();
    await new Promise((r) => setTimeout(r, 50));
    assert.strictEqual((await s.player('arena-d')).gem, d.login.gem);
    assert.deepStrictEqual(s.server.store.arenaEntries(), []);
  });
});

test('arena entries a stop or a crash leaves unsettled are given back', async (t) => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'bv-arena-'));
  t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
  for (const signal of ['SIGTERM', 'SIGKILL']) {
    const db = path.join(dir, `${signal}.db`);
    const proc = await spawnMain(['--db', db, '--test']);
    const base = `http://127.0.0.1:${proc.port}/`;
    const { salt } = await (await fetch(`${base}__control`)).json();
    const deviceId = `queued-${signal}`;
    const signature = crypto.createHash('md5').update(`${deviceId}$2$${salt}`).digest('hex');
    const login = await (await fetch(`${base}player/login`, {
      method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify({ deviceId, platform: 2, signature }),
    })).json();
    const sock = connect(`http://127.0.0.1:${proc.port}`, { transports: ['websocket'], reconnection: false, forceNew: true });
    await new Promise((resolve) => {
      sock.once('authenticated', resolve);
      sock.emit('authentication', { session: login.session, deviceId, version: '20171214' });
    });
    const queued = await new Promise((resolve) => {
      sock.once('api', (m) => resolve(m.result));
      sock.emit('api', { id: 45, params: { session: login.session, bet: 10 } });
    });
    assert.deepStrictEqual([queued.ec, queued.gem], [0, login.gem - 10], signal);
    assert.ok(queued.gold < login.gold);
    proc.child.kill(signal);
    await proc.exited;
    sock.close();
    const s = await start({ settings: { db } });
    const after = await s.player(deviceId);
    await s.stop();
    assert.deepStrictEqual([after.gold, after.gem], [login.gold, login.gem], signal);
  }
});
