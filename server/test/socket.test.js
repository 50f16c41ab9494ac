'use strict';
const test = require('node:test');
const assert = require('node:assert');
const { start } = require('./helpers');
const { Faults } = require('../src/faults');

test('realtime socket', async (t) => {
  const s = await start();
  t.after(() => s.stop());

  await t.test('handshake: a valid session is authenticated, others are not and stay connected', async () => {
    const c = await s.client('sock-1', { auth: false });
    // Before authentication a request is answered with 403.
    assert.strictEqual((await c.request(25)).ec, 403);
    assert.strictEqual(await c.authenticate('0'.repeat(48)), 'unauthorized');
    assert.ok(c.sock.connected);
    assert.strictEqual(await c.authenticate(), 'authenticated');
    assert.strictEqual((await c.request(25)).ec, 0);
    // A newer login replaces the session: the old socket's requests are refused.
    await s.login('sock-1');
    assert.strictEqual((await c.request(25)).ec, 403);
  });

  await t.test('unknown ids and malformed messages get clear codes, replies keep their id', async () => {
    const c = await s.client('sock-2');
    const unknown = await c.request(12345);
    assert.strictEqual(unknown.ec, 404);
    const p = c.next();
    c.sock.emit('api', 'not json at all');
    const m = await p;
    assert.strictEqual(m.id, 0);
    assert.strictEqual(m.result.ec, 400);
    // Replies come in request order and carry the request id.
    const ids = [25, 38, 4];
    const got = Promise.all(ids.map(() => c.next()));
    for (const id of ids) c.sock.emit('api', { id, params: { session: c.session } });
    assert.deepStrictEqual((await got).map((r) => r.id), ids);
  });

  await t.test('faults: ec, drop, non-JSON, unknown id, close, unauthorized, delay', async () => {
    const c = await s.client('sock-3');
    await s.control({ action: 'ec', ec: 498, id: 25 });
    assert.strictEqual((await c.request(25)).ec, 498);
    assert.strictEqual((await c.request(25)).ec, 0, 'one-shot');

    await s.control({ action: 'drop', id: 38 });
    await assert.rejects(c.request(38, {}, 300));
    c.replies.length = 0;

    await s.control({ action: 'nonjson' });
    const raw = c.next();
    c.sock.emit('api', { id: 25, params: { session: c.session } });
    assert.strictEqual(await raw, 'this is not json {');

    await s.control({ action: 'unknownId', replyId: 777 });
    const both = Promise.all([c.next(), c.next()]);
    c.sock.emit('api', { id: 25, params: { session: c.session } });
    assert.deepStrictEqual((await both).map((r) => r.id), [777, 25]);

    await s.control({ action: 'delay', ms: 150 });
    const t0 = Date.now();
    await c.request(25);
    assert.ok(Date.now() - t0 >= 140);

    await s.control({ action: 'close', transport: 'socket' });
    const closed = new Promise((resolve) => c.sock.once('disconnect', resolve));
    c.sock.emit('api', { id: 25, params: { session: c.session } });
    await closed;

    const d = await s.client('sock-4', { auth: false });
    await s.control({ action: 'unauthorized' });
    assert.strictEqual(await d.authenticate(), 'unauthorized');
    assert.strictEqual(await d.authenticate(), 'authenticated');

    const bad = await s.control({ action: 'explode' });
    assert.strictEqual(bad.status, 400);
  });

  await t.test('HTTP faults and the request record hide secrets', async () => {
    await s.control({ action: 'clearRequests' });
    await s.control({ action: 'http', status: 500 });
    assert.strictEqual((await s.post('player/login', {})).status, 500);
    await s.control({ action: 'nonjson', transport: 'http' });
    assert.strictEqual((await s.post('player/login', {})).text, 'this is not json {');
    await s.login('sock-5');
    const state = await (await fetch(`${s.base}__control`)).json();
    const last = state.requests[state.requests.length - 1];
    assert.strictEqual(last.id, 997);
    assert.strictEqual(last.params.signature, '<hidden>');
    assert.strictEqual(last.params.session, '<hidden>');
    assert.strictEqual(last.params.deviceId, 'sock-5');
  });

  await t.test('only authenticated requests are recorded', async () => {
    const anon = await s.client('rec-1', { auth: false });
    await s.control({ action: 'clearRequests' });
    await anon.request(25, { blob: 'x'.repeat(1000) });
    await s.post('player/login', { deviceId: 'rec-1', platform: 2, signature: 'forged' });
    await s.post('player/reset', { deviceId: 'rec-1', session: 'nobody' });
    assert.deepStrictEqual((await (await fetch(`${s.base}__control`)).json()).requests, []);
    await anon.authenticate();
    await anon.request(25);
    await s.post('player/reset', { deviceId: 'rec-1', session: anon.session });
    const seen = (await (await fetch(`${s.base}__control`)).json()).requests;
    assert.deepStrictEqual(seen.map((r) => [r.transport, r.id]), [['socket', 25], ['http', 999]]);
  });

  await t.test('a message nested too deep is refused as 400 before it is parsed', async () => {
    const c = await s.client('deep-1');
    const deep = (n) => '['.repeat(n) + ']'.repeat(n);
    const errors = [];
    const saved = console.error;
    console.error = (...a) => errors.push(a.join(' '));
    try {
      // As a socket.io packet (the socket.io parser reads it), and as the message's JSON text.
      const raw = c.next();
      c.sock.io.engine.write(`2["api",{"id":21,"params":{"session":"${c.session}","level":1,"star":1,"gold":120,"task":${deep(100000)}}}]`);
      assert.deepStrictEqual(await raw, { id: 0, result: { ec: 400, msg: 'message nested too deep' } });
      const text = c.next();
      c.sock.emit('api', `{"id":21,"params":{"task":${deep(100000)}}}`);
      assert.strictEqual((await text).result.ec, 400);
      for (const [name, body] of [['player/login', `{"deviceId":${deep(100000)}}`], ['player/login', `[${deep(40)}]`]]) {
        const r = await s.post(name, body);
        assert.deepStrictEqual([r.status, r.json.ec], [400, 400]);
      }
    } finally {
      console.error = saved;
    }
    assert.deepStrictEqual(errors, []);
    // Shallow nesting is still read, and the connection still serves.
    assert.strictEqual((await c.request(21, { level: 1, star: 1, gold: 120, task: { creep: { orc: 1 } } })).ec, 0);
  });

  await t.test('push reaches the authenticated sockets of one player', async () => {
    const a = await s.client('push-a');
    const b = await s.client('push-b');
    const got = a.next();
    const r = await s.control({ action: 'push', id: 43, uid: a.login.uid, result: { ec: 0, gameId: 'g1' } });
    assert.strictEqual(r.json.sent, 1);
    assert.deepStrictEqual(await got, { id: 43, result: { ec: 0, gameId: 'g1' } });
    assert.strictEqual(b.replies.length, 0);
  });
});

test('outside test mode there is no control endpoint and no request record', async () => {
  const s = await start({ settings: { test: false } });
  try {
    assert.strictEqual((await s.control({ action: 'reset' })).status, 404);
    const c = await s.client('plain-1');
    assert.strictEqual((await c.request(25, { blob: 'x'.repeat(1000) })).ec, 0);
    assert.deepStrictEqual(s.server.faults.requests, []);
  } finally {
    await s.stop();
  }
});

test('the request record is bounded in bytes, the oldest going first', () => {
  const f = new Faults({ maxBytes: 4096, maxEntryBytes: 1024 });
  for (let i = 0; i < 100; i++) f.record('socket', i, { blob: 'x'.repeat(500) });
  f.record('socket', 100, { blob: 'y'.repeat(5000) });
  const bytes = f.requests.reduce((n, r) => n + JSON.stringify(r.params).length, 0);
  assert.ok(bytes <= 4096 && f.requests.length > 5, `${f.requests.length} entries, ${bytes} bytes`);
  assert.deepStrictEqual(f.requests[f.requests.length - 1], { transport: 'socket', id: 100, params: { '<bytes>': 5011 } });
  assert.strictEqual(f.requests[0].id, 101 - f.requests.length);
});
