'use strict';
// Cost of the arena top list (request 42) as the number of players grows: the rating index
// against reading and parsing every player's progress, as the listing once did.
//   node bench/arena-listing.js [players...]      (default 1000 20000)
const profile = require('../src/profile');
const catalogLib = require('../src/catalog');
const { Store } = require('../src/store');
const { Arena } = require('../src/arena');

function fill(store, count, catalog) {
  let seed = 12345;
  const rnd = () => ((seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648);
  store.tx(() => {
    for (let i = 0; i < count; i++) {
      const data = profile.fresh(catalog);
      data.name = `player-${i}`;
      data.levelArray = Array.from({ length: 30 }, () => 1 + Math.floor(rnd() * 3));
      data.elo = 800 + Math.floor(rnd() * 800);
      store.create(`bench-${i}`, data);
    }
  });
}

// The listing as it was: every row read and parsed, sorted in JavaScript.
function fullScan(store) {
  return store.db.prepare('SELECT * FROM players').all().map(Store.rowToPlayer)
    .map((p) => ({ avatar: p.data.avatar, name: p.data.name || `Player ${p.uid}`, uid: p.uid, elo: p.data.elo || 1000 }))
    .sort((a, b) => b.elo - a.elo || a.uid - b.uid)
    .slice(0, 10);
}

// Median milliseconds of fn over enough calls to take about half a second.
function measure(fn) {
  fn();
  const times = [];
  const until = process.hrtime.bigint() + 500_000_000n;
  while (times.length < 5 || (process.hrtime.bigint() < until && times.length < 2000)) {
    const t0 = process.hrtime.bigint();
    fn();
    times.push(Number(process.hrtime.bigint() - t0) / 1e6);
  }
  times.sort((a, b) => a - b);
  return { ms: times[Math.floor(times.length / 2)], calls: times.length };
}

const sizes = process.argv.slice(2).map(Number).filter((n) => n > 0);
const catalog = catalogLib.defaults();
console.log('players  full scan (ms)  index (ms)  same top 10');
for (const n of sizes.length ? sizes : [1000, 20000]) {
  const store = new Store(':memory:');
  fill(store, n, catalog);
  const arena = new Arena({ store, catalog, push: () => {} });
  const same = JSON.stringify(fullScan(store)) === JSON.stringify(arena.info().data);
  const before = measure(() => fullScan(store));
  const after = measure(() => arena.info());
  console.log(`${String(n).padStart(7)}  ${before.ms.toFixed(3).padStart(14)}  ${after.ms.toFixed(3).padStart(10)}  ${same ? 'yes' : 'NO'}`);
  arena.close();
  store.close();
}
