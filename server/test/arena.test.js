'use strict';
const test = require('node:test');
const assert = require('node:assert');
const crypto = require('crypto');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { io: connect } = require('socket.io-client');
const { start, testCatalog, spawnMain, waitFor, ask, pair } = require('./helpers');
const { eloChange, winnings } = require('../src/arena');

const PRICE = 100;
const TAX = 10;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function balances(s, c) {
  const p = await s.player(c.deviceId);
  return { gold: p.gold, gem: p.gem };
}

const win = (gameId) => ({ level: 1, star: 3, gold: 150, gameId });
const loss = (gameId) => ({ level: 1, star: 0, gold: 10, gameId });

test('arena', async (t) => {
  // The battle starts 400 ms after the match, and a match waits 1.5 s for the second report:
  // room enough on a loaded machine for a player to leave before the battle, or to report
  // twice, in time (60 and 300 ms were sometimes too short under the full test run).
  const arena = { pvpPrice: PRICE, tax: TAX, betRange: [10, 20, 60], botAfterMs: 0, startDelayMs: 400, resultTimeoutMs: 1500 };
  const s = await start({ catalog: testCatalog({ arena }) });
  t.after(() => s.stop());

  await t.test('a match: the winner takes the bet and the winnings, both ratings move by the formula from the ratings before', async () => {
    const { a, b, gameId, found } = await pair(s, ['m-a', 'm-b'], 20);
    assert.deepStrictEqual([found.player1.uid, found.player2.uid].sort(), [a.login.uid, b.login.uid].sort());
    // Ratings apart, so that the second change read after the first would differ.
    s.server.store.tx(() => {
      for (const [c, elo] of [[a, 1300], [b, 1000]]) {
        const pl = s.server.store.byUid(c.login.uid);
        pl.data.elo = elo;
        s.server.store.save(pl);
      }
    });
    const endA = waitFor(a, 44);
    const endB = waitFor(b, 44);
    assert.strictEqual((await ask(a, 46, { ...win(gameId), gold: 1e6 })).ec, 422, 'impossible coins');
    assert.strictEqual((await ask(a, 46, { ...win(gameId), gameId: 'other' })).ec, 409);
    assert.strictEqual((await ask(a, 46, loss(gameId))).ec, 0);
    assert.strictEqual((await ask(a, 46, win(gameId))).ec, 0, 'a second report is answered and not counted');
    assert.strictEqual((await ask(b, 46, win(gameId))).ec, 0);
    const [ra, rb] = await Promise.all([endA, endB]);
    const gain = winnings(20, TAX);
    assert.deepStrictEqual([rb.isWin, rb.addGem, rb.gem, rb.gameId], [1, gain, b.login.gem + gain, gameId]);
    assert.deepStrictEqual([ra.isWin, ra.addGem, ra.gem], [0, 0, a.login.gem - 20]);
    assert.deepStrictEqual([rb.addElo, rb.elo], [eloChange(1000, 1300, true), 1000 + eloChange(1000, 1300, true)]);
    assert.deepStrictEqual([ra.addElo, ra.elo], [eloChange(1300, 1000, false), 1300 + eloChange(1300, 1000, false)]);
    assert.deepStrictEqual(await balances(s, b), { gold: b.login.gold - PRICE, gem: b.login.gem + gain });
    assert.deepStrictEqual(s.server.store.arenaEntries(), [], 'settled: nothing left to give back');
    assert.deepStrictEqual(await ask(b, 46, win(gameId)), { ec: 409, msg: 'match already decided' });
    const info = await ask(b, 42);
    assert.strictEqual(info.data[0].uid, a.login.uid);
    assert.deepStrictEqual([info.tax, info.pvpPrice, info.betRange, info.gem], ['10', PRICE, [10, 20, 60], rb.gem]);
  });

  await t.test('requests the arena refuses take nothing', async () => {
    const c = await s.client('bad-c');
    for (const [params, ec] of [[{ bet: -10 }, 400], [{ bet: 7 }, 400], [{ bet: 60 }, 402], [{ bet: 'x' }, 400], [{}, 400]]) {
      assert.strictEqual((await ask(c, 45, params)).ec, ec, JSON.stringify(params));
    }
    assert.deepStrictEqual(await balances(s, c), { gold: c.login.gold, gem: c.login.gem });
    assert.strictEqual((await ask(c, 45, { bet: 10 })).ec, 0);
    assert.strictEqual((await ask(c, 45, { bet: 10 })).ec, 409, 'a second fight while queued');
    assert.deepStrictEqual(await balances(s, c), { gold: c.login.gold - PRICE, gem: c.login.gem - 10 });
    c.sock.close();
    await sleep(50);
    assert.deepStrictEqual(await balances(s, c), { gold: c.login.gold, gem: c.login.gem }, 'leaving the queue gives both back');
  });

  await t.test('a player gone before the battle voids the match: both entries back, once', async () => {
    // Far from the battle's start however slow the machine: a player gone after it has lost.
    const rules = s.server.arena.rules;
    const startDelayMs = rules.startDelayMs;
    rules.startDelayMs = 60000;
    let r;
    let a;
    let b;
    try {
      ({ a, b } = await pair(s, ['v-a', 'v-b'], 10));
      const told = waitFor(b, 44);
      a.sock.close();
      r = await told;
    } finally {
      rules.startDelayMs = startDelayMs;
    }
    assert.strictEqual(r.ec, 409);
    assert.deepStrictEqual([r.gold, r.gem], [b.login.gold, b.login.gem]);
    await sleep(30);
    assert.deepStrictEqual(await balances(s, a), { gold: a.login.gold, gem: a.login.gem });
    assert.deepStrictEqual(await balances(s, b), { gold: b.login.gold, gem: b.login.gem });
    b.sock.close();
    await sleep(30);
    assert.deepStrictEqual(await balances(s, b), { gold: b.login.gold, gem: b.login.gem }, 'not given back twice');
  });

  await t.test('a player gone during the battle has lost it; one gone after its report keeps it', async () => {
    for (const reportFirst of [false, true]) {
      const { a, b, gameId } = await pair(s, [`g-a${reportFirst}`, `g-b${reportFirst}`], 10);
      await sleep(arena.startDelayMs + 20);
      if (reportFirst) await ask(a, 46, win(gameId));
      a.sock.close();
      await sleep(30);
      const end = waitFor(b, 44);
      await ask(b, 46, loss(gameId));
      const r = await end;
      assert.strictEqual(r.isWin, reportFirst ? 0 : 1, `reported first: ${reportFirst}`);
      const winner = reportFirst ? a : b;
      const loser = reportFirst ? b : a;
      assert.deepStrictEqual(await balances(s, winner), { gold: winner.login.gold - PRICE, gem: winner.login.gem + winnings(10, TAX) });
      assert.deepStrictEqual(await balances(s, loser), { gold: loser.login.gold - PRICE, gem: loser.login.gem - 10 });
    }
  });

  await t.test('without the second report the match ends at the time-out', async () => {
    const { a, b, gameId } = await pair(s, ['t-a', 't-b'], 0);
    await sleep(arena.startDelayMs + 20);
    const ends = [waitFor(a, 44, 6000), waitFor(b, 44, 6000)];
    await ask(a, 46, loss(gameId));
    const [ra, rb] = await Promise.all(ends);
    assert.deepStrictEqual([ra.isWin, rb.isWin], [1, 0], 'a loss reported beats none');
  });
});

test('with the bot allowed a player alone meets it', async (t) => {
  const s = await start({ catalog: testCatalog({ arena: { pvpPrice: PRICE, tax: TAX, betRange: [10], botAfterMs: 50, startDelayMs: 0 } }) });
  t.after(() => s.stop());
  const c = await s.client('bot-c');
  const found = waitFor(c, 43);
  await ask(c, 45, { bet: 10 });
  const g = await found;
  assert.strictEqual(g.player2.uid, 0);
  const end = waitFor(c, 44);
  await ask(c, 46, win(g.gameId));
  assert.deepStrictEqual([(await end).isWin, (await balances(s, c)).gem], [1, c.login.gem + winnings(10, TAX)]);
});

// A socket client of a server in another process, logged in and authenticated.
async function remoteClient(port, deviceId) {
  const base = `http://127.0.0.1:${port}/`;
  const { salt } = await (await fetch(`${base}__control`)).json();
  const signature = crypto.createHash('md5').update(`${deviceId}$2$${salt}`).digest('hex');
  const login = await (await fetch(`${base}player/login`, {
    method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify({ deviceId, platform: 2, signature }),
  })).json();
  const sock = connect(`http://127.0.0.1:${port}`, { transports: ['websocket'], reconnection: false, forceNew: true });
  await new Promise((resolve) => {
    sock.once('authenticated', resolve);
    sock.emit('authentication', { session: login.session, deviceId, version: '20171214' });
  });
  return { sock, login, deviceId, session: login.session };
}

test('entries a stop or a crash leaves unsettled are given back once, queued or in a match', async (t) => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'bv-arena-'));
  t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
  for (const signal of ['SIGTERM', 'SIGKILL']) {
    const db = path.join(dir, `${signal}.db`);
    const proc = await spawnMain(['--db', db, '--test', '--arena-bot-ms', '0']);
    const queued = await remoteClient(proc.port, `queued-${signal}`);
    const [a, b] = [await remoteClient(proc.port, `a-${signal}`), await remoteClient(proc.port, `b-${signal}`)];
    assert.strictEqual((await ask(queued, 45, { bet: 20 })).ec, 0);
    const found = waitFor(b, 43);
    assert.strictEqual((await ask(a, 45, { bet: 10 })).ec, 0);
    assert.strictEqual((await ask(b, 45, { bet: 10 })).ec, 0);
    await found;
    proc.child.kill(signal);
    await proc.exited;
    for (const c of [queued, a, b]) c.sock.close();
    for (let run = 0; run < 2; run++) {
      const s = await start({ settings: { db } });
      for (const c of [queued, a, b]) {
        assert.deepStrictEqual(await balances(s, c), { gold: c.login.gold, gem: c.login.gem }, `${signal} ${c.deviceId} run ${run}`);
      }
      assert.deepStrictEqual(s.server.store.arenaEntries(), []);
      await s.stop();
    }
  }
});
