'use strict';
const test = require('node:test');
const assert = require('node:assert');
const { start } = require('./helpers');

test('HTTP API', async (t) => {
  const s = await start();
  t.after(() => s.stop());

  await t.test('login creates a player and answers the profile with a session', async () => {
    const r = await s.login('dev-a');
    assert.strictEqual(r.ec, 0);
    assert.match(r.session, /^[0-9a-f]{48}$/);
    for (const k of ['uid', 'socketUrl', 'buyGem', 'hero', 'heroCard', 'skill', 'levelArray', 'objects',
      'gold', 'gem', 'heroSlot', 'dailyLoginAwardNew', 'dailyLogin', 'addGold', 'addGem', 'tokenExpired']) {
      assert.ok(k in r, `login reply has "${k}"`);
    }
    // The same device logs in to the same account; the daily reward is paid once a day.
    const again = await s.login('dev-a');
    assert.strictEqual(again.uid, r.uid);
    assert.notStrictEqual(again.session, r.session);
    assert.strictEqual(again.gold, r.gold);
  });

  await t.test('a bad or missing signature is refused and creates nothing', async () => {
    const cases = [
      { deviceId: 'dev-b', platform: 2, signature: 'f'.repeat(32) },
      { deviceId: 'dev-b', platform: 2 },
      // right signature for another platform number
      { deviceId: 'dev-b', platform: 1, signature: s.signature('dev-b', 2) },
      { deviceId: 'dev-b', platform: 2, signature: s.signature('dev-b', 2, 'other-salt') },
    ];
    for (const body of cases) {
      const r = await s.post('player/login', body);
      assert.strictEqual(r.status, 200);
      assert.strictEqual(r.json.ec, 401, JSON.stringify(body));
      assert.ok(!('session' in r.json));
    }
    // Upper-case hex is the same digest.
    const ok = await s.post('player/login', { deviceId: 'dev-b', platform: 2, signature: s.signature('dev-b').toUpperCase() });
    assert.strictEqual(ok.json.ec, 0);
  });

  await t.test('unknown names and broken bodies get clear errors', async () => {
    const unknown = await s.post('player/unknown', {});
    assert.strictEqual(unknown.status, 404);
    assert.strictEqual(unknown.json.ec, 404);
    const broken = await s.post('player/login', '{"deviceId": ');
    assert.strictEqual(broken.status, 400);
    assert.strictEqual(broken.json.ec, 400);
    const noDevice = await s.post('player/login', { platform: 2 });
    assert.strictEqual(noDevice.json.ec, 400);
  });

  await t.test('reset needs the session and starts a new progression', async () => {
    const a = await s.login('dev-r');
    const c = await s.client('dev-r');
    assert.strictEqual((await c.request(21, { level: 1, star: 1, gold: 120, gameId: '' })).ec, 0);
    const refused = await s.post('player/reset', { deviceId: 'dev-r', session: 'nope', platform: 2 });
    assert.strictEqual(refused.json.ec, 403);
    const r = await s.post('player/reset', { deviceId: 'dev-r', session: c.session, platform: 2 });
    assert.strictEqual(r.json.ec, 0);
    const after = await s.login('dev-r');
    assert.deepStrictEqual(after.levelArray, []);
    assert.strictEqual(after.uid, a.uid);
  });

  await t.test('Facebook link: first link, conflict 497, then either choice', async () => {
    const fb = (c, extra) => s.post('player/connectFB', {
      deviceId: c.deviceId, session: c.session, platform: 2, name: 'Ann', fbId: 'fb-1', accessToken: 'sandbox:fb-1', choice: 1, force: 0, ...extra,
    });
    const one = await s.client('phone-1');
    assert.strictEqual((await one.request(21, { level: 1, star: 1, gold: 150, gameId: '' })).ec, 0);
    const linked = await fb(one);
    assert.strictEqual(linked.json.ec, 0);
    assert.strictEqual(linked.json.name, 'Ann');
    one.sock.close();

    const two = await s.client('phone-2');
    assert.strictEqual((await two.request(21, { level: 1, star: 1, gold: 150, gameId: '' })).ec, 0);
    assert.strictEqual((await two.request(21, { level: 1, star: 2, gold: 151, gameId: '' })).ec, 0);
    const conflict = await fb(two);
    assert.strictEqual(conflict.json.ec, 497);
    assert.deepStrictEqual(Object.keys(conflict.json.currentPlayer).sort(), ['gem', 'gold', 'level', 'star']);
    assert.strictEqual(conflict.json.conflictPlayer.star, 1);
    assert.strictEqual(conflict.json.currentPlayer.star, 2);

    // choice 1: phone-2 continues the Facebook account's progression.
    const other = await fb(two, { force: 1, choice: 1 });
    assert.strictEqual(other.json.ec, 0);
    assert.strictEqual(other.json.uid, linked.json.uid);
    assert.deepStrictEqual(other.json.levelArray, [1]);
    const noToken = await fb({ deviceId: 'phone-2', session: other.json.session }, { accessToken: '' });
    assert.strictEqual(noToken.json.ec, 400);
    // A token issued for another account does not link this one.
    const stolen = await fb({ deviceId: 'phone-2', session: other.json.session }, { fbId: 'fb-9', accessToken: 'sandbox:fb-1' });
    assert.strictEqual(stolen.json.ec, 400);

    // A fresh device joins the account without a question.
    const three = await s.client('phone-3');
    const joined = await fb(three);
    assert.deepStrictEqual([joined.json.ec, joined.json.uid], [0, linked.json.uid]);

    // While the account plays on phone-3, phone-4 is told it is in use and is handed a session
    // of the account; logging in with it takes the account over.
    const onThree = await s.client('phone-3');
    assert.strictEqual(onThree.login.uid, linked.json.uid);
    const four = await s.client('phone-4');
    const inUse = await fb(four);
    assert.strictEqual(inUse.json.ec, 498);
    assert.match(inUse.json.session, /^[0-9a-f]{48}$/);
    // The handed session is good for phone-4 only.
    const elsewhere = await s.post('player/reset', { deviceId: 'phone-5', session: inUse.json.session, platform: 2 });
    assert.strictEqual(elsewhere.json.ec, 403);
    const takeOver = await fb({ deviceId: 'phone-4', session: inUse.json.session }, { force: 1, choice: 2 });
    assert.deepStrictEqual([takeOver.json.ec, takeOver.json.uid], [0, linked.json.uid]);
    assert.strictEqual((await s.player('phone-4')).fbId, 'fb-1');
    assert.strictEqual((await onThree.request(25)).ec, 403, 'the other device must log in again');

    // With force and choice 2 a device keeps its own progression and takes the link.
    const five = await s.client('phone-5');
    const keep = await fb(five, { force: 1, choice: 2 });
    assert.deepStrictEqual([keep.json.ec, keep.json.uid], [0, five.login.uid]);
    assert.strictEqual((await s.player('phone-4')).fbId, null);
  });
});
