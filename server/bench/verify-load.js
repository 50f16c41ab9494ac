'use strict';
// Verification under load on loopback: a dev server with replays required and the game's
// runner as verifier; CLIENTS socket clients (each its own player) send ROUNDS honest battle
// results each, as fast as the replies come. Prints the verification time per battle (mean,
// median, 95th percentile, as the verifier measured each run) and the battles verified per
// second over the whole load. Usage: node bench/verify-load.js [CLIENTS] [ROUNDS] [JOBS]
const fs = require('fs');
const os = require('os');
const path = require('path');
const { execFileSync } = require('child_process');
const { start, ownTheRunnersSquad } = require('../test/helpers');
const catalogLib = require('../src/catalog');
const { parseRun } = require('../src/verify');
const { REPO_DIR } = require('../src/settings');

async function main() {
  const clients = Number(process.argv[2] || 30);
  const rounds = Number(process.argv[3] || 4);
  const jobs = Number(process.argv[4] || os.cpus().length);
  const runner = process.env.BV_VERIFIER || path.join(REPO_DIR, 'build', 'app', 'brennvale');
  const file = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'bv-verify-bench-')), 'replay.json');
  const out = execFileSync(runner, ['battle', '--level', '1', '--replay-out', file], { stdio: ['ignore', 'pipe', 'ignore'] }).toString();
  const run = parseRun(out);
  const result = {
    level: 1, gameId: '', star: 1, gold: Math.floor(run.coins),
    task: JSON.parse(out.match(/^record: (.*)$/m)[1]), replay: JSON.parse(fs.readFileSync(file, 'utf8')),
  };
  const catalog = catalogLib.load(path.join(REPO_DIR, 'content'));
  const srv = await start({ catalog, settings: { verifier: runner, verify: 'required', verifyJobs: jobs } });
  const socks = [];
  for (let i = 0; i < clients; i++) socks.push(await srv.client(`bench-${i}`));
  await ownTheRunnersSquad(srv, socks);
  // Every round casts the battle's skills again: enough uses for all of them.
  srv.server.store.tx(() => {
    for (const c of socks) {
      const pl = srv.server.store.byUid(c.login.uid);
      for (const name of Object.keys(pl.data.skill)) pl.data.skill[name] = 1000;
      srv.server.store.save(pl);
    }
  });
  const times = [];
  const began = Date.now();
  let refused = 0;
  await Promise.all(socks.map(async (c) => {
    for (let r = 0; r < rounds; r++) {
      const reply = await c.request(21, result, 120000);
      if (reply.ec !== 0) refused += 1;
    }
  }));
  const seconds = (Date.now() - began) / 1000;
  const stats = srv.server.verifier.stats;
  times.push(...stats.samples);
  times.sort((a, b) => a - b);
  const at = (q) => times[Math.min(times.length - 1, Math.floor(q * times.length))];
  const n = clients * rounds;
  console.log(`battles: ${n} (${clients} clients x ${rounds}), refused ${refused}, ${jobs} verifier jobs on ${os.cpus().length} cores`);
  console.log(`battle: level 1, ${result.replay.commands.length} commands, ${result.replay.frames} battle frames`);
  console.log(`verification time per battle: mean ${(stats.totalMs / stats.runs).toFixed(0)} ms, median ${at(0.5)} ms, 95th percentile ${at(0.95)} ms`);
  console.log(`battles verified per second: ${(n / seconds).toFixed(1)} (${seconds.toFixed(1)} s in all)`);
  await srv.stop();
}

main().catch((e) => { console.error(e); process.exit(1); });
