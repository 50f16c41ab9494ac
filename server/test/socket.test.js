'use strict';
const test = require('node:test');
const assert = require('node:assert');
const { start } = require('./helpers');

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

test('control endpoint exists only in test mode', async () => {
  const s = await start({ settings: { test: false } });
  try {
    assert.strictEqual((await s.control({ action: 'reset' })).status, 404);
  } finally {
    await s.stop();
  }
});
