'use strict';
// The dev game server: the HTTP API (login, Facebook link, reset), the realtime socket with its
// handshake and "api" requests, and, with the test flag, the /__control endpoint.
const http = require('http');
const express = require('express');
const { Server } = require('socket.io');
const { Store, ELO_START } = require('./store');
const { Accounts } = require('./accounts');
const { HANDLERS, ID } = require('./api');
const { Verifier } = require('./verify');
const { EC, ApiError } = require('./errors');
const { Faults } = require('./faults');
const catalogLib = require('./catalog');
const { Arena } = require('./arena');
const json = require('./json');
const socketParser = require('./socketParser');

const HTTP_NAMES = { 'player/login': 997, 'player/connectFB': 998, 'player/reset': 999 };
const UNKNOWN_ID_DEFAULT = 424242;

// A socket payload sent as an object or as its JSON text; TOO_DEEP when nested beyond the
// limit, undefined when unreadable.
function parseMaybeText(data) {
  if (typeof data === 'string') {
    try {
      return json.parse(data);
    } catch (e) {
      return e instanceof json.TooDeepError ? socketParser.TOO_DEEP : undefined;
    }
  }
  return data;
}

const isMap = (v) => v !== null && typeof v === 'object' && !Array.isArray(v);

function createServer(settings, options = {}) {
  const catalog = options.catalog || catalogLib.load(settings.contentDir);
  if (settings.salt !== undefined && settings.salt !== null) catalog.salt = String(settings.salt);
  const store = new Store(settings.db);
  const faults = new Faults({ recording: !!settings.test });
  // Receipts of the desktop sandbox store credit purchases only where that is wanted.
  const sandboxReceipts = settings.sandboxReceipts === undefined ? !!settings.test : !!settings.sandboxReceipts;
  const log = settings.verbose ? (...a) => console.error(...a) : () => {};
  const rng = options.rng || Math.random;
  let clockOffset = 0;
  const now = () => Date.now() + clockOffset;

  // uid -> Set of sockets authenticated for it
  const online = new Map();
  const live = {
    isOnline(uid, exceptDeviceId) {
      for (const s of online.get(uid) || []) if (s.data.deviceId !== exceptDeviceId) return true;
      return false;
    },
  };
  const accounts = new Accounts(store, catalog, settings, live, now);
  const pushTo = (uid, msg) => { for (const s of online.get(uid) || []) s.emit('api', msg); };
  // Results are played again before they are paid (see verify.js).
  const verifier = options.verifier || new Verifier({
    program: settings.verifier, mode: settings.verify, timeoutMs: settings.verifyTimeoutMs, memoryMb: settings.verifyMemoryMb,
    jobs: settings.verifyJobs,
  });
  const arena = new Arena({
    store, catalog, push: pushTo, rules: settings.arenaBotMs === undefined ? {} : { botAfterMs: settings.arenaBotMs },
  });

  function runApi(uid, id, params, extra = {}) {
    const handler = HANDLERS[id];
    if (!handler) return { ec: EC.UNKNOWN_REQUEST, msg: `unknown request ${id}` };
    try {
      // Work that must follow a committed change (queues, pushes) is run after the commit.
      const afterCommit = [];
      const reply = store.tx(() => {
        const player = store.byUid(uid);
        if (!player) throw new ApiError(EC.SESSION, 'session expired, log in again');
        const r = handler({
          player, params, catalog, now: now(), rng, store, arena, sandboxReceipts, after: (fn) => afterCommit.push(fn),
          verifyMode: verifier.mode, ...extra,
        });
        store.save(player);
        return r;
      });
      for (const fn of afterCommit) fn();
      if (isMap(reply) && reply.ec === undefined) return { ec: EC.OK, ...reply };
      return reply;
    } catch (e) {
      if (e instanceof ApiError) return e.reply();
      console.error(`request ${id} failed: ${e.stack || e}`);
      return { ec: EC.INTERNAL, msg: 'internal error' };
    }
  }

  // ---- HTTP ----
  const app = express();
  app.disable('x-powered-by');
  const pendingHttp = new Set();
  const jsonBody = express.json({
    limit: '1mb', type: () => true, strict: false,
    verify: (req, res, buf) => { if (json.tooDeep(buf)) throw new json.TooDeepError(); },
  });

  if (settings.test) {
    app.get('/__control', (req, res) => {
      res.json({ salt: catalog.salt, requests: faults.requests, rules: faults.rules, delayMs: faults.delayMs, clockOffset });
    });
    app.post('/__control', jsonBody, (req, res) => {
      const b = isMap(req.body) ? req.body : {};
      try {
        switch (b.action) {
          case 'reset': faults.reset(); clockOffset = 0; break;
          case 'clearRequests': faults.clearRequests(); break;
          case 'delayAll': faults.delayMs = Math.max(0, Number(b.ms) || 0); break;
          case 'clock': clockOffset = Number(b.offsetMs) || 0; break;
          case 'push': {
            const msg = { id: Number(b.id) || 0, result: isMap(b.result) || Array.isArray(b.result) ? b.result : {} };
            let n = 0;
            for (const [uid, set] of online) {
              if (b.uid !== undefined && Number(b.uid) !== uid) continue;
              for (const s of set) { s.emit('api', msg); n++; }
            }
            return res.json({ ok: true, sent: n });
          }
          case 'disconnectAll': io.disconnectSockets(true); break;
          case 'arena': return res.json({ ok: true, ...arena.counts(), entries: store.arenaEntries() });
          case 'player': {
            const player = b.uid !== undefined ? store.byUid(Number(b.uid)) : store.byDevice(String(b.deviceId));
            if (!player) return res.status(404).json({ ok: false, error: 'no such player' });
            return res.json({
              ok: true, uid: player.uid, fbId: player.fbId, elo: Number.isInteger(player.data.elo) ? player.data.elo : ELO_START,
              arenaEntry: store.arenaEntry(player.uid), ...require('./profile').view(player, catalog, now()),
            });
          }
          default: faults.add(b);
        }
        res.json({ ok: true });
      } catch (e) {
        res.status(400).json({ ok: false, error: e.message });
      }
    });
  }

  function httpRoute(name) {
    const id = HTTP_NAMES[name];
    const run = (params) => {
      if (id === 997) return accounts.login(params);
      if (id === 998) return accounts.connectFB(params);
      return accounts.reset(params);
    };
    return (req, res) => {
      const params = isMap(req.body) ? req.body : {};
      if (faults.recording && accounts.identifies(id, params)) faults.record('http', id, params);
      const fault = faults.take('http', id);
      const answer = () => {
        if (fault && fault.action === 'drop') {
          pendingHttp.add(res);
          res.on('close', () => pendingHttp.delete(res));
          return;
        }
        if (fault && fault.action === 'close') { req.socket.destroy(); return; }
        if (fault && fault.action === 'http') {
          const status = Number(fault.status) || 500;
          res.status(status).json({ ec: status });
          return;
        }
        if (fault && fault.action === 'nonjson') { res.type('text/plain').send('this is not json {'); return; }
        let reply;
        if (fault && fault.action === 'ec') reply = { ec: Number(fault.ec), msg: 'injected error' };
        else {
          try {
            reply = run(params);
          } catch (e) {
            if (e instanceof ApiError) reply = e.reply();
            else {
              console.error(`${name} failed: ${e.stack || e}`);
              reply = { ec: EC.INTERNAL, msg: 'internal error' };
            }
          }
        }
        log(`http ${name} ec=${reply.ec}`);
        res.json(reply);
      };
      const wait = faults.delayMs + (fault && fault.action === 'delay' ? Number(fault.ms) || 0 : 0);
      if (wait > 0) setTimeout(answer, wait); else answer();
    };
  }
  for (const name of Object.keys(HTTP_NAMES)) {
    app.all(`/${name}`, (req, res, next) => (req.method === 'POST' ? jsonBody(req, res, next) : next()), httpRoute(name));
  }
  app.use((req, res) => res.status(404).json({ ec: EC.UNKNOWN_REQUEST, msg: 'unknown request' }));
  // Malformed JSON bodies and the like.
  app.use((err, req, res, next) => {
    res.status(err.status && err.status >= 400 && err.status < 500 ? err.status : 500)
      .json({ ec: EC.BAD_REQUEST, msg: 'bad request body' });
  });

  const httpServer = http.createServer(app);
  const io = new Server(httpServer, { serveClient: false, maxHttpBufferSize: 1e6, parser: socketParser });

  // ---- realtime socket ----
  io.on('connection', (socket) => {
    socket.data.uid = null;
    socket.data.chain = Promise.resolve();
    const leave = () => {
      const uid = socket.data.uid;
      const set = online.get(uid);
      if (set) {
        set.delete(socket);
        if (set.size === 0) {
          online.delete(uid);
          arena.leave(uid);
        }
      }
    };

    socket.on('authentication', (raw) => {
      const payload = parseMaybeText(raw);
      leave();
      socket.data.uid = null;
      const player = faults.takeUnauthorized() ? null : accounts.authenticate(payload);
      if (!player) {
        log('socket unauthorized');
        socket.emit('unauthorized', { message: 'session refused' });
        return;
      }
      socket.data.uid = player.uid;
      socket.data.deviceId = payload.deviceId;
      socket.data.session = payload.session;
      if (!online.has(player.uid)) online.set(player.uid, new Set());
      online.get(player.uid).add(socket);
      socket.emit('authenticated', {});
    });

    socket.on('api', (raw) => {
      const msg = parseMaybeText(raw);
      const id = isMap(msg) && Number.isInteger(msg.id) ? msg.id : 0;
      const params = isMap(msg) && isMap(msg.params) ? msg.params : {};
      let authed = false;
      if (socket.data.uid !== null) {
        const player = store.byUid(socket.data.uid);
        const session = typeof params.session === 'string' ? params.session : socket.data.session;
        authed = store.sessionMatches(player, session) && store.sessionMatches(player, socket.data.session);
      }
      if (authed) faults.record('socket', id, params);
      const fault = faults.take('socket', id);
      let result;
      if (fault && fault.action === 'ec') result = { ec: Number(fault.ec), msg: 'injected error' };
      else if (fault && fault.action === 'result') result = fault.result;
      else if (msg === socketParser.TOO_DEEP) result = { ec: EC.BAD_REQUEST, msg: 'message nested too deep' };
      else if (!isMap(msg)) result = { ec: EC.BAD_REQUEST, msg: 'bad message' };
      else if (socket.data.uid === null) result = { ec: EC.SESSION, msg: 'not authenticated' };
      else if (!authed) result = { ec: EC.SESSION, msg: 'session expired, log in again' };
      else if ((id === ID.LEVEL_RESULT || id === ID.ARENA_RESULT) && verifier.wants(params)) {
        // Played again first (off the event loop, a bounded number at a time); the reply keeps
        // its place in this socket's order.
        const uid = socket.data.uid;
        // An arena battle is played as one: its waves never hold.
        const online = id === ID.ARENA_RESULT;
        result = verifier.run(params.replay, { online }).then((verdict) => runApi(uid, id, params, { verdict }));
      } else result = runApi(socket.data.uid, id, params);
      const wait = faults.delayMs + (fault && fault.action === 'delay' ? Number(fault.ms) || 0 : 0);
      socket.data.chain = socket.data.chain.then(() => result).then((value) => new Promise((resolve) => {
        const result = value;
        log(`api ${id} ec=${isMap(result) ? result.ec : 0}`);
        const send = () => {
          if (fault && fault.action === 'drop') return resolve();
          if (fault && fault.action === 'close') { socket.disconnect(true); return resolve(); }
          if (fault && fault.action === 'nonjson') { socket.emit('api', 'this is not json {'); return resolve(); }
          if (fault && fault.action === 'unknownId') {
            socket.emit('api', { id: fault.replyId === undefined ? UNKNOWN_ID_DEFAULT : Number(fault.replyId), result: { ec: EC.OK } });
          }
          socket.emit('api', { id, result });
          resolve();
        };
        if (wait > 0) setTimeout(send, wait); else send();
      }));
    });

    socket.on('disconnect', leave);
  });

  return {
    app, io, store, faults, catalog, httpServer, arena, verifier,
    listen(port = settings.port, host = settings.host) {
      return new Promise((resolve, reject) => {
        httpServer.once('error', reject);
        httpServer.listen(port, host, () => resolve(httpServer.address().port));
      });
    },
    close() {
      return new Promise((resolve) => {
        for (const res of pendingHttp) res.destroy();
        arena.close();
        verifier.close();
        io.close();
        httpServer.close(() => { store.close(); resolve(); });
        httpServer.closeAllConnections && httpServer.closeAllConnections();
      });
    },
  };
}

module.exports = { createServer, HTTP_NAMES };
