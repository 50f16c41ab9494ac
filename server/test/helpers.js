'use strict';
// Starts a server in this process on a free port with an in-memory database, and the socket
// helpers the tests share.
const assert = require('node:assert');
const crypto = require('crypto');
const path = require('path');
const { spawn } = require('child_process');
const { io: connect } = require('socket.io-client');
const { createServer } = require('../src/server');
const catalogLib = require('../src/catalog');

const SALT = 'test-salt';

function testCatalog(over = {}) {
  const cat = catalogLib.defaults();
  Object.assign(cat, {
    salt: SALT,
    levelCount: 5,
    monsters: [20, 30, 40, 50, 60],
    heroes: { knight: { max: 3 } },
    research: { archer: [{ gold: 100, time: 3600, gem: 40, ads: 600 }, { gold: 300, time: 0, gem: 0, ads: 0 }] },
    skills: ['meteor'],
  }, over);
  cat.shop.skill = [{ id: 51, name: 'meteor', price: 20, priceType: 2, quantity: 3 }];
  return cat;
}

async function start({ catalog = testCatalog(), settings = {}, rng } = {}) {
  const s = createServer({ db: ':memory:', host: '127.0.0.1', port: 0, test: true, socketUrl: '', ...settings },
    { catalog, rng });
  const port = await s.listen(0, '127.0.0.1');
  const base = `http://127.0.0.1:${port}/`;
  const sockets = [];
  const srv = {
    server: s, port, base,
    async post(name, body) {
      const res = await fetch(base + name, {
        method: 'POST', headers: { 'Content-Type': 'application/json; charset=utf-8' },
        body: typeof body === 'string' ? body : JSON.stringify(body),
      });
      const text = await res.text();
      let json;
      try { json = JSON.parse(text); } catch { json = undefined; }
      return { status: res.status, json, text };
    },
    control: (body) => srv.post('__control', body),
    // The stored progress of a device's player, as the login reply would show it.
    player: async (deviceId) => (await srv.post('__control', { action: 'player', deviceId })).json,
    signature: (deviceId, platform = 2, salt = catalog.salt) =>
      crypto.createHash('md5').update(`${deviceId}$${platform}$${salt}`).digest('hex'),
    async login(deviceId = 'device-1', platform = 2) {
      const r = await srv.post('player/login', {
        deviceId, session: '', platform, deviceToken: '', version: '20171214',
        signature: srv.signature(deviceId, platform), config: 0,
      });
      return r.json;
    },
    // A connected, authenticated socket client with a request(id, params) helper.
    async client(deviceId = 'device-1', { auth = true } = {}) {
      const login = await srv.login(deviceId);
      const sock = connect(`http://127.0.0.1:${port}`, { transports: ['websocket'], reconnection: false, forceNew: true });
      sockets.push(sock);
      const replies = [];
      const waiters = [];
      sock.on('api', (msg) => {
        replies.push(msg);
        const w = waiters.shift();
        if (w) w(msg);
      });
      await new Promise((resolve, reject) => { sock.once('connect', resolve); sock.once('connect_error', reject); });
      const c = {
        sock, login, replies, session: login.session, deviceId,
        next: (ms = 2000) => new Promise((resolve, reject) => {
          const w = (m) => { clearTimeout(t); resolve(m); };
          const t = setTimeout(() => {
            waiters.splice(waiters.indexOf(w), 1);
            reject(new Error('no reply'));
          }, ms);
          waiters.push(w);
        }),
        authenticate(session = login.session) {
          return new Promise((resolve) => {
            sock.once('authenticated', () => resolve('authenticated'));
            sock.once('unauthorized', () => resolve('unauthorized'));
            sock.emit('authentication', { session, deviceId, version: '20171214' });
          });
        },
        async request(id, params = {}, ms = 2000) {
          const p = c.next(ms);
          sock.emit('api', JSON.stringify({ id, params: { deviceId, session: c.session, platform: 2, ...params } }));
          const m = await p;
          return m.result;
        },
      };
      if (auth) {
        const r = await c.authenticate();
        if (r !== 'authenticated') throw new Error('authentication refused');
      }
      return c;
    },
    async stop() {
      for (const s2 of sockets) s2.close();
      await s.close();
    },
  };
  return srv;
}

// The next message with that id on a client's socket, whatever comes before it.
function waitFor(c, id, ms = 2000) {
  return new Promise((resolve, reject) => {
    const t = setTimeout(() => { c.sock.off('api', on); reject(new Error(`no ${id}`)); }, ms);
    function on(m) {
      if (m && m.id === id) {
        clearTimeout(t);
        c.sock.off('api', on);
        resolve(m.result);
      }
    }
    c.sock.on('api', on);
  });
}

// A request and its own reply (pushes in between are left to waitFor).
function ask(c, id, params = {}, ms = 2000) {
  const reply = waitFor(c, id, ms);
  c.sock.emit('api', JSON.stringify({ id, params: { deviceId: c.deviceId, session: c.session, platform: 2, ...params } }));
  return reply;
}

// Two players of a server queued in the arena with the same bet, and the 43 both got.
async function pair(s, names, bet) {
  const [a, b] = await Promise.all(names.map((n) => s.client(n)));
  const found = [waitFor(a, 43), waitFor(b, 43)];
  assert.strictEqual((await ask(a, 45, { bet })).ec, 0);
  assert.strictEqual((await ask(b, 45, { bet })).ec, 0);
  const [ga, gb] = await Promise.all(found);
  assert.strictEqual(ga.gameId, gb.gameId);
  return { a, b, gameId: ga.gameId, found: ga };
}

// The headless runner's own squad (its battles' replays) has the Archer Tower researched one
// step: the clients' players own it once that research ran its minute on the server's clock.
async function ownTheRunnersSquad(srv, clients) {
  for (const c of clients) assert.strictEqual((await c.request(22, { name: 'Archer Tower' })).ec, 0);
  const { clockOffset } = await (await fetch(`${srv.base}__control`)).json();
  assert.strictEqual((await srv.control({ action: 'clock', offsetMs: clockOffset + 61000 })).status, 200);
}

// Runs src/main.js in a child process; resolves once it listens, with its port and stderr so far.
function spawnMain(args) {
  const child = spawn(process.execPath, [path.join(__dirname, '..', 'src', 'main.js'), '--port', '0', ...args],
    { stdio: ['ignore', 'pipe', 'pipe'] });
  const proc = { child, port: 0, stderr: '' };
  child.stderr.on('data', (d) => { proc.stderr += d; });
  proc.exited = new Promise((resolve) => child.once('exit', resolve));
  return new Promise((resolve, reject) => {
    let out = '';
    child.stdout.on('data', (d) => {
      out += d;
      const m = /^listening (\d+)\n/.exec(out);
      if (m) {
        proc.port = Number(m[1]);
        resolve(proc);
      }
    });
    proc.exited.then(() => reject(new Error(`server exited: ${proc.stderr}`)));
  });
}

module.exports = { start, testCatalog, spawnMain, waitFor, ask, pair, ownTheRunnersSquad, SALT };
