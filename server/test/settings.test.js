'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const settings = require('../src/settings');
const { spawnMain } = require('./helpers');

test('settings: command line over environment over config file over defaults', () => {
  const file = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'bv-conf-')), 'server.json');
  fs.writeFileSync(file, JSON.stringify({ port: 9000, salt: 'file-salt', host: '0.0.0.0' }));
  const d = settings.load([], {});
  assert.deepStrictEqual([d.port, d.host, d.test, d.salt], [8377, '127.0.0.1', false, undefined]);
  const f = settings.load(['--config', file], {});
  assert.deepStrictEqual([f.port, f.salt, f.host], [9000, 'file-salt', '0.0.0.0']);
  const e = settings.load(['--config', file], { BV_SERVER_PORT: '9100', BV_SIGNATURE_SALT: 'env-salt' });
  assert.deepStrictEqual([e.port, e.salt], [9100, 'env-salt']);
  const a = settings.load(['--config', file, '--port', '0', '--db', ':memory:', '--test'], { BV_SERVER_PORT: '9100' });
  assert.deepStrictEqual([a.port, a.db, a.test], [0, ':memory:', true]);
  for (const bad of [['--port', '70000'], ['--port'], ['--bogus']]) assert.throws(() => settings.load(bad, {}));
  fs.rmSync(path.dirname(file), { recursive: true });
});

test('sandbox receipts: on with the test flag or when asked for, off otherwise; start-up says which', async () => {
  for (const [argv, env, on] of [
    [[], {}, false], [['--test'], {}, true], [['--sandbox-receipts'], {}, true],
    [[], { BV_SANDBOX_RECEIPTS: '1' }, true], [['--test'], { BV_SANDBOX_RECEIPTS: '0' }, false],
  ]) assert.strictEqual(settings.load(argv, env).sandboxReceipts, on, `${argv} ${JSON.stringify(env)}`);
  assert.throws(() => settings.load([], { BV_SANDBOX_RECEIPTS: 'maybe' }));
  for (const [args, said] of [[[], /sandbox store receipts are refused/], [['--test'], /sandbox store receipts are accepted/]]) {
    const proc = await spawnMain(['--db', ':memory:', ...args]);
    proc.child.kill('SIGTERM');
    await proc.exited;
    assert.match(proc.stderr, said);
  }
});
