'use strict';
// Battle results played again by the game's headless runner before they are paid, a level's and
// the arena's alike: the honest result is accepted, one with raised coins or other stars, whose
// replay was cut short, or whose squad claims what the player does not own, is refused; results
// without a replay are refused when replays are required. The runs need the runner built
// (build/app/brennvale); they are skipped otherwise.
const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { execFileSync } = require('child_process');
const { start, testCatalog, waitFor, ask, pair, ownTheRunnersSquad } = require('./helpers');
const { HANDLERS, ID } = require('../src/api');
const catalogLib = require('../src/catalog');
const { Verifier, parseRun, checkSquad } = require('../src/verify');
const profile = require('../src/profile');
const { EC } = require('../src/errors');
const { REPO_DIR } = require('../src/settings');

const RUNNER = process.env.BV_VERIFIER || path.join(REPO_DIR, 'build', 'app', 'brennvale');
const built = fs.existsSync(RUNNER);

// One battle played by the runner's built-in defence (level 1 unless `args` say otherwise): its
// replay and what it printed.
function honestBattle(args = ['--level', '1', '--seed', '11']) {
  const file = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'bv-verify-test-')), 'replay.json');
  const out = execFileSync(RUNNER, ['battle', ...args, '--replay-out', file], { stdio: ['ignore', 'pipe', 'ignore'] }).toString();
  const run = parseRun(out);
  const record = JSON.parse(out.match(/^record: (.*)$/m)[1]);
  return { replay: JSON.parse(fs.readFileSync(file, 'utf8')), run, record };
}

test("a replay's squad is checked against what the player owns", () => {
  const catalog = {
    ...catalogLib.defaults(),
    towers: ['Archer Tower', 'Bomb Tower', 'Mage Tower', 'Barracks', 'Gate'],
    heroes: { 'Knight X': {}, Ranger: {} },
    heroNames: { 'Sir Knight': 'Knight X' },  // a hero whose id is not its definition's name
    skills: ['Meteor', 'Frostbite'],
  };
  const now = 1e12;
  const player = () => ({
    ...profile.fresh(catalog),
    hero: { 'Knight X': 3 },
    heroCard: { 'Knight X': 0, Ranger: 1 },
    skill: { Meteor: 2 },
    research: { 'Archer Tower': { level: 1, completeAt: now - 1 } },  // the second step finished
  });
  const tower = (name, research = 0) => ({ kind: 0, name, research, remain: 0 });
  const squad = [tower('Archer Tower', 2), tower('Bomb Tower'), { kind: 1, name: 'Sir Knight', research: 2, remain: 0 },
    { kind: 1, name: 'Ranger', research: 0, remain: 1 }, { kind: 2, name: 'Meteor', research: 0, remain: 2 }];
  const commands = [{ frame: 1, build: 0, tower: 'Archer Tower' }, { frame: 2, hero: 'Sir Knight', x: 1, y: 1 },
    { frame: 3, heroMove: 'Ranger', x: 2, y: 2 }, { frame: 4, skill: 'Meteor', x: 3, y: 3 }, { frame: 5, upgrade: 0 }];
  const edit = (i, change) => squad.map((e, j) => (j === i ? { ...e, ...change } : e));
  const cases = [
    ['the honest squad', {}, null],
    ['no squad', { squad: [] }, /names no squad/],
    ['a squad that is no list', { squad: 'all' }, /names no squad/],
    ['research beyond the player\'s', { squad: edit(0, { research: 3 }) }, /Archer Tower is at research level 3; the player's is 2/],
    ['research on a tower never researched', { squad: edit(1, { research: 1 }) }, /Bomb Tower is at research level 1; the player's is 0/],
    ['a hero above its level', { squad: edit(2, { research: 3 }) }, /Sir Knight is at research level 3; the player's is 2/],
    ['a hero the player does not own', { squad: [...squad, { kind: 1, name: 'Ranger2', research: 0, remain: 0 }] }, /Ranger2 is no hero/],
    ['more skill uses than bought', { squad: edit(4, { remain: 3 }) }, /Meteor has 3 uses; the player has 2/],
    ['a skill never bought', { squad: [...squad, { kind: 2, name: 'Frostbite', research: 0, remain: 1 }] }, /Frostbite has 1 uses; the player has 0/],
    ['the Town Center as a tower', { squad: [...squad, tower('Town Center')] }, /Town Center is no tower/],
    ['a tower twice', { squad: [...squad, tower('Bomb Tower')] }, /Bomb Tower is in the squad twice/],
    ['more towers than the slots', { squad: [...squad, tower('Mage Tower'), tower('Barracks'), tower('Gate')] }, /more than 4 towers/],
    ['a bad entry', { squad: [...squad, { kind: '0', name: 'Gate' }] }, /bad squad entry/],
    ['a tower built that the squad does not hold', { commands: [...commands, { frame: 6, build: 1, tower: 'Mage Tower' }] },
      /command 5 uses the tower Mage Tower, which its squad does not hold/],
    ['a hero deployed that the squad does not hold', { squad: squad.filter((e) => e.name !== 'Sir Knight') }, /command 1 uses the hero Sir Knight/],
    ['a skill cast that the squad does not hold', { squad: squad.filter((e) => e.kind !== 2) }, /command 3 uses the skill Meteor/],
  ];
  for (const [name, change, refused] of cases) {
    const replay = { level: 1, squad, commands, ...change };
    const check = () => checkSquad(replay, player(), catalog, now);
    if (!refused) assert.doesNotThrow(check, name);
    else assert.throws(check, (e) => e.ec === EC.BAD_RESULT && refused.test(e.message), name);
  }
  // Without a card a level-1 hero is not the player's; a card alone makes it so, as the game counts.
  const noCard = { ...player(), hero: { 'Knight X': 1 }, heroCard: {} };
  assert.throws(() => checkSquad({ squad: [{ kind: 1, name: 'Sir Knight', research: 0 }] }, noCard, catalog, now), /is not the player's/);
  assert.doesNotThrow(() => checkSquad({ squad: [{ kind: 1, name: 'Ranger', research: 0 }] }, player(), catalog, now));
});

test("the skill uses a paid battle cast are spent: a verified replay's casts, else the record's counts", () => {
  const catalog = testCatalog({ skills: ['meteor', 'frost'] });
  const levelResult = HANDLERS[ID.LEVEL_RESULT];
  const replay = {
    level: 1,
    squad: [{ kind: 0, name: 'archer', research: 0 }, { kind: 2, name: 'meteor', research: 0, remain: 3 }],
    commands: [{ frame: 5, skill: 'meteor', x: 1, y: 1 }, { frame: 9, skill: 'meteor', x: 2, y: 2 }],
  };
  const verdict = { ok: true, stars: 1, coins: 120, kills: 3 };
  const cases = [
    // The record understating the casts of a verified battle changes nothing.
    ['a verified replay', 'present', { replay, task: { creep: { g: 3 }, skill: { meteor: 0, frost: 2 } } }, { meteor: 1, frost: 2 }],
    ['the record, unverified', 'off', { replay, task: { creep: { g: 3 }, skill: { meteor: 1, frost: 5 } } }, { meteor: 2, frost: 0 }],
    ['a record without skills', 'off', { task: { creep: { g: 3 } } }, { meteor: 3, frost: 2 }],
  ];
  for (const [name, verifyMode, params, after] of cases) {
    const player = { data: { ...profile.fresh(catalog), skill: { meteor: 3, frost: 2 } } };
    const reply = levelResult({ player, params: { level: 1, star: 1, gold: 120, ...params }, catalog, now: 0, verifyMode, verdict });
    assert.strictEqual(reply.ec, EC.OK, name);
    assert.deepStrictEqual(player.data.skill, after, name);
  }
});

test('results are played again before they are paid', { skip: !built && 'the runner is not built' }, async (t) => {
  const battle = honestBattle();
  assert.strictEqual(battle.run.won, true);
  const catalog = catalogLib.load(path.join(REPO_DIR, 'content'));
  const srv = await start({ catalog, settings: { verifier: RUNNER, verify: 'required', verifyJobs: 2 } });
  t.after(() => srv.stop());
  const honest = { level: 1, gameId: '', star: 1, gold: Math.floor(battle.run.coins), task: battle.record, replay: battle.replay };
  const c = await srv.client('verify-device');
  // A player without the research the replay's squad claims; then with it, but without the hero
  // the replay deploys, first claimed and then left out of the squad (the battle would deploy it).
  const refused = async (params, msg) => {
    const r = await c.request(21, params, 30000);
    assert.strictEqual(r.ec, 422, JSON.stringify(r));
    assert.match(r.msg, msg);
  };
  await refused(honest, /Archer Tower is at research level 1; the player's is 0/);
  await ownTheRunnersSquad(srv, [c]);
  const uid = c.login.uid;
  const setCards = (n) => srv.server.store.tx(() => {
    const pl = srv.server.store.byUid(uid);
    pl.data.heroCard.Knight = n;
    srv.server.store.save(pl);
  });
  setCards(0);
  await refused(honest, /hero Knight is not the player's/);
  await refused({ ...honest, replay: { ...battle.replay, squad: battle.replay.squad.filter((e) => e.kind !== 1) } },
    /uses the hero Knight, which its squad does not hold/);
  setCards(1);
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
  for (const [name, params, ec, msg] of cases) {
    const r = await c.request(21, params, 30000);
    assert.strictEqual(r.ec, ec, `${name}: ${JSON.stringify(r)}`);
    assert.match(r.msg, msg, name);
  }
  const before = await srv.player('verify-device');
  const ok = await c.request(21, honest, 30000);
  assert.strictEqual(ok.ec, 0, JSON.stringify(ok));
  assert.strictEqual(ok.addGold, honest.gold);
  const after = await srv.player('verify-device');
  assert.strictEqual(after.gold, before.gold + honest.gold);
  // The Meteors it cast are spent: the same battle again claims uses the player no longer has.
  const meteors = battle.replay.commands.filter((cmd) => cmd.skill === 'Meteor').length;
  assert.ok(meteors > 0);
  assert.strictEqual(after.skill.Meteor, before.skill.Meteor - meteors);
  await refused(honest, /skill Meteor has 2 uses; the player has/);
});

test('arena results are played again like level results, as arena battles', { skip: !built && 'the runner is not built' }, async (t) => {
  // An arena battle: its waves come again until the Town Center falls, so it is always lost.
  const battle = honestBattle(['--level', '9', '--seed', '5', '--online']);
  const offline = honestBattle(['--level', '9', '--seed', '5']);
  const demo = catalogLib.load(path.join(REPO_DIR, 'content'));
  const catalog = { ...demo, arena: { ...demo.arena, botAfterMs: 0, startDelayMs: 0, resultTimeoutMs: 30000 } };
  const srv = await start({ catalog, settings: { verifier: RUNNER, verify: 'required', verifyJobs: 2 } });
  t.after(() => srv.stop());
  const { a, b, gameId } = await pair(srv, ['arena-a', 'arena-b'], 0);
  const honest = { level: 9, gameId, star: 0, gold: Math.floor(battle.run.coins), task: battle.record, replay: battle.replay };
  const report = (c, params) => ask(c, 46, params, 30000);
  // b has not researched the Archer Tower its replay claims.
  await ownTheRunnersSquad(srv, [a]);
  const refusals = [
    [a, { ...honest, gold: honest.gold + 40 }, /differs from its replay: coins/],
    [a, { ...honest, replay: { ...battle.replay, seed: '12' } }, /does not reproduce/],
    [a, { ...honest, replay: undefined }, /has no replay/],
    // A level's battle is no arena battle, even with its own outcome claimed.
    [a, { ...honest, gold: Math.floor(offline.run.coins), task: offline.record, replay: offline.replay }, /does not reproduce/],
    [b, honest, /Archer Tower is at research level 1; the player's is 0/],
  ];
  for (const [c, params, msg] of refusals) {
    const r = await report(c, params);
    assert.strictEqual(r.ec, 422, JSON.stringify(r));
    assert.match(r.msg, msg);
  }
  // Refused reports are not counted: the honest ones decide the match, the earlier winning.
  const ends = [waitFor(a, 44, 30000), waitFor(b, 44, 30000)];
  assert.strictEqual((await report(a, honest)).ec, 0);
  await ownTheRunnersSquad(srv, [b]);
  assert.strictEqual((await report(b, honest)).ec, 0);
  const [ra, rb] = await Promise.all(ends);
  assert.deepStrictEqual([ra.ec, ra.isWin, rb.ec, rb.isWin], [0, 1, 0, 0]);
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
