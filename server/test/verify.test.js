'use strict';
// Battle results played again by the game's headless runner before they are paid: the honest
// result is accepted, one with raised coins or other stars, or whose replay was cut short, is
// refused; results without a replay are refused when replays are required. Needs the runner
// built (build/app/brennvale); skipped otherwise.
const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { execFileSync } = require('child_process');
const { start } = require('./helpers');
const catalogLib = require('../src/catalog');
const { Verifier, parseRun } = require('../src/verify');
const { REPO_DIR } = require('../src/settings');

const RUNNER = process.env.BV_VERIFIER || path.join(REPO_DIR, 'build', 'app', 'brennvale');
const built = fs.existsSync(RUNNER);

// One battle of level 1 played by the runner's built-in defence: its replay and what it printed.
function honestBattle() {
  const file = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'bv-verify-test-')), 'replay.json');
  const out = execFileSync(RUNNER, ['battle', '--level', '1', '--seed', '11', '--replay-out', file], { stdio: ['ignore', 'pipe', 'ignore'] }).toString();
  const run = parseRun(out);
  const record = JSON.parse(out.match(/^record: (.*)$/m)[1]);
  return { replay: JSON.parse(fs.readFileSync(file, 'utf8')), run, record };
}

test('results are played again before they are paid', { skip: !built && 'the runner is not built' }, async (t) => {
  const battle = honestBattle();
  assert.strictEqual(battle.run.won, true);
  const catalog = catalogLib.load(path.join(REPO_DIR, 'content'));
  const srv = await start({ catalog, settings: { verifier: RUNNER, verify: 'required', verifyJobs: 2 } });
  t.after(() => srv.stop());
  const honest = { level: 1, gameId: '', star: 1, gold: Math.floor(battle.run.coins), task: battle.record, replay: battle.replay };
  const cut = { ...battle.replay, commands: battle.replay.commands.slice(0, 2) };
  const cases = [
    ['raised coins', { ...honest, gold: honest.gold + 40 }, 422, /differs from its replay: coins/],
    ['other stars', { ...honest, star: 0 }, 422, /stars 0, replay 1/],
    ['raised kills', { ...honest, task: { ...battle.record, creep: { Goblin: battle.run.kills + 1 } } }, 422, /kills/],
    ['a cut record', { ...honest, replay: cut }, 422, /does not reproduce its own battle/],
    ['an edited seed', { ...honest, replay: { ...battle.replay, seed: '12' } }, 422, /does not reproduce/],
    ['a replay that is no replay', { ...honest, replay: { level: 'x' } }, 422, /cannot be played/],
    ['no replay at all', { ...honest, replay: undefined }, 422, /has no replay/],
  ];
  const c = await srv.client('verify-device');
  for (const [name, params, ec, msg] of cases) {
    const r = await c.request(21, params, 30000);
    assert.strictEqual(r.ec, ec, `${name}: ${JSON.stringify(r)}`);
    assert.match(r.msg, msg, name);
  }
  const before = (await srv.player('verify-device')).gold;
  const ok = await c.request(21, honest, 30000);
  assert.strictEqual(ok.ec, 0, JSON.stringify(ok));
  assert.strictEqual(ok.addGold, honest.gold);
  assert.strictEqual((await srv.player('verify-device')).gold, before + honest.gold);
});

test('the verifier keeps its limits', { skip: !built && 'the runner is not built' }, async () => {
  const battle = honestBattle();
  // A runner that cannot finish in time is stopped and the result may be sent again.
  const slow = new Verifier({ program: RUNNER, timeoutMs: 1, jobs: 1 });
  const late = await slow.run(battle.replay);
  assert.strictEqual(late.ok, false);
  assert.strictEqual(late.retry, true, late.reason);
  slow.close();
  // Runs wait for a free job: all finish, never more than `jobs` at once.
  const v = new Verifier({ program: RUNNER, jobs: 2 });
  let most = 0;
  const runs = Array.from({ length: 5 }, () => { const p = v.run(battle.replay); most = Math.max(most, v.running); return p; });
  const verdicts = await Promise.all(runs);
  assert.ok(most <= 2);
  for (const r of verdicts) assert.strictEqual(r.ok, true, r.reason);
  v.close();
});
