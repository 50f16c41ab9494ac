'use strict';
// How many arena matches one dev server process holds at once, and how fast it answers while
// it does. The server runs in its own process (as in play); this script is the players: for each
// size, 2 x M socket clients log in, open the arena (42), queue with the same bet (45) and are
// paired (push 43); all M matches then stay open for the battle (nothing is exchanged while
// both play); then both report (46), get the outcome (push 44) and open the arena again (42). Every reply and push is timed from the request that
// caused it (43 from the player's own 45, 44 from its own 46: the wait for the opponent counts). Bounded: each wait has a time-out and a size is abandoned on the first failure.
//   node bench/arena-load.js [matches...]       (default 100 500 1000 2000)
//   ARENA_BATTLE_MS=5000 sets how long the battles last (default 5000)
const crypto = require('crypto');
const { io: connect } = require('socket.io-client');
const { spawnMain } = require('../test/helpers');

const BATTLE_MS = Number(process.env.ARENA_BATTLE_MS) || 5000;
const WAIT_MS = 60000;
const sizes = process.argv.slice(2).map(Number).filter((n) => Number.isInteger(n) && n > 0);

const now = () => Number(process.hrtime.bigint()) / 1e6;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function percentile(sorted, p) {
  if (sorted.length === 0) return NaN;
  return sorted[Math.min(sorted.length - 1, Math.ceil((p / 100) * sorted.length) - 1)];
}

class Player {
  constructor(base, port, deviceId, salt, times) {
    this.base = base;
    this.port = port;
    this.deviceId = deviceId;
    this.salt = salt;
    this.times = times;
    this.waiting = new Map();  // id -> [{resolve, at}]
  }

  async open() {
    const signature = crypto.createHash('md5').update(`${this.deviceId}$2$${this.salt}`).digest('hex');
    const res = await fetch(`${this.base}player/login`, {
      method: 'POST', headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ deviceId: this.deviceId, platform: 2, signature }),
    });
    this.login = await res.json();
    this.sock = connect(`http://127.0.0.1:${this.port}`, { transports: ['websocket'], reconnection: false, forceNew: true });
    this.sock.on('api', (m) => {
      const list = this.waiting.get(m.id);
      const w = list && list.shift();
      if (w) w(m.result);
    });
    await new Promise((resolve, reject) => {
      const t = setTimeout(() => reject(new Error('no authentication')), WAIT_MS);
      this.sock.once('authenticated', () => { clearTimeout(t); resolve(); });
      this.sock.emit('authentication', { session: this.login.session, deviceId: this.deviceId, version: '20171214' });
    });
  }

  // The next message with that id, timed from `since` under `name`.
  expect(id, name, since = now()) {
    return new Promise((resolve, reject) => {
      const t = setTimeout(() => reject(new Error(`no ${name}`)), WAIT_MS);
      if (!this.waiting.has(id)) this.waiting.set(id, []);
      this.waiting.get(id).push((result) => {
        clearTimeout(t);
        (this.times[name] || (this.times[name] = [])).push(now() - since);
        if (result.ec !== 0) reject(new Error(`${name}: ec ${result.ec} ${result.msg || ''}`));
        else resolve(result);
      });
    });
  }

  request(id, params = {}) {
    const reply = this.expect(id, `reply ${id}`);
    this.sock.emit('api', JSON.stringify({ id, params: { deviceId: this.deviceId, session: this.login.session, platform: 2, ...params } }));
    return reply;
  }

  close() { if (this.sock) this.sock.close(); }
}

// One player's match: the server pairs whoever queues, so each follows its own match id.
async function play(p, win) {
  await p.request(42);
  const found = p.expect(43, 'push 43');
  found.catch(() => {});
  await p.request(45, { bet: 10 });
  const { gameId } = await found;
  // The battle: both play on their own devices, nothing is exchanged until the reports.
  await sleep(BATTLE_MS);
  const end = p.expect(44, 'push 44');
  end.catch(() => {});  // awaited below; a refused report must not leave it unhandled
  await p.request(46, win ? { level: 1, star: 3, gold: 150, gameId } : { level: 1, star: 0, gold: 10, gameId });
  await end;
  await p.request(42);
}

async function run(size, port, salt) {
  const base = `http://127.0.0.1:${port}/`;
  const times = {};
  const players = [];
  for (let i = 0; i < size * 2; i++) players.push(new Player(base, port, `load-${size}-${i}-${process.pid}`, salt, times));
  try {
    for (let i = 0; i < players.length; i += 50) await Promise.all(players.slice(i, i + 50).map((p) => p.open()));
    // Everyone in a match at once: the pairs queue together and their battles overlap.
    const t0 = now();
    await Promise.all(players.map((p, i) => play(p, i % 2 === 0)));
    const wall = now() - t0;
    const state = await (await fetch(`${base}__control`, {
      method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify({ action: 'arena' }),
    })).json();
    const all = Object.values(times).flat().sort((x, y) => x - y);
    return { size, wall, times, all, left: state.entries.length + state.queued + state.matches };
  } finally {
    for (const p of players) p.close();
    await sleep(200);
  }
}

async function main() {
  const proc = await spawnMain(['--db', ':memory:', '--test', '--arena-bot-ms', '0']);
  try {
    const { salt } = await (await fetch(`http://127.0.0.1:${proc.port}/__control`)).json();
    console.log(`battles of ${BATTLE_MS} ms; times from the request that caused them, in ms`);
    console.log('matches  clients  replies  p50     p99     max      42 p99  45 p99  46 p99  45->43 p99  46->44 p99  left  wall (s)');
    for (const size of sizes.length ? sizes : [100, 500, 1000, 2000]) {
      let r;
      try {
        r = await run(size, proc.port, salt);
      } catch (e) {
        console.log(`${String(size).padStart(7)}  failed: ${e.message}`);
        break;
      }
      const p = (list, q) => percentile([...(list || [])].sort((x, y) => x - y), q).toFixed(1);
      console.log(`${String(size).padStart(7)}  ${String(size * 2).padStart(7)}  ${String(r.all.length).padStart(7)}  ` +
        `${p(r.all, 50).padStart(6)}  ${p(r.all, 99).padStart(6)}  ${r.all[r.all.length - 1].toFixed(1).padStart(7)}  ` +
        `${p(r.times['reply 42'], 99).padStart(6)}  ${p(r.times['reply 45'], 99).padStart(6)}  ${p(r.times['reply 46'], 99).padStart(6)}  ` +
        `${p(r.times['push 43'], 99).padStart(10)}  ${p(r.times['push 44'], 99).padStart(10)}  ${String(r.left).padStart(4)}  ` +
        `${(r.wall / 1000).toFixed(1).padStart(8)}`);
    }
  } finally {
    proc.child.kill('SIGTERM');
    await proc.exited;
  }
}

main().catch((e) => {
  console.error(e.stack || e);
  process.exit(1);
});
