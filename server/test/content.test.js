'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const content = require('../src/content');
const catalog = require('../src/catalog');

function contentDir(files) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'bv-content-'));
  fs.mkdirSync(path.join(dir, 'containers'));
  for (const [name, text] of Object.entries(files)) fs.writeFileSync(path.join(dir, 'containers', name), text);
  return dir;
}

test('content: salt, units and level monster counts', () => {
  const dir = contentDir({
    'BRENNVALE.json': `// comment
      { "text": ["a", "b", "http://127.0.0.1:8377/", "http://x/*not a comment*/", "salt-from-content"] /* end */ }`,
    'config.dat.json': JSON.stringify({
      winFrom: 50, winTo: 80, heroMax: [5, 7],
      heroUpgrade: [{ gold: 10, card: 1 }],
      objects: [
        { type: 'monster', name: 'slime', spawnName: 'blob', spawnCount: 2 },
        { type: 'monster', name: 'blob' },
        { type: 'monster', name: 'loop', spawnName: 'loop', spawnCount: 3 },
        { type: 'hero', name: 'Sir K', nameID: 'knight', rarity: 'rare' },
        { type: 'tower', name: 'archer', baseUpgrade: [{ gold: 100, time: 60, gem: 5, ads: 10 }] },
      ],
      skill: [{ name: 'meteor' }],
    }),
    'map.dat.json': JSON.stringify([
      { wave: [{ group: [{ name: 'slime', count: 4 }, { name: 'blob', count: 1 }] }, { group: [{ name: 'unknown', count: 2 }] }],
        objects: [{ safe: -1, name: 'blob' }, { safe: 0, name: '' }] },
      { wave: [{ group: [{ name: 'loop', count: 1 }] }] },
    ]),
  });
  const c = catalog.load(dir);
  assert.strictEqual(c.salt, 'salt-from-content');
  assert.deepStrictEqual([c.winFrom, c.winTo], [50, 80]);
  assert.deepStrictEqual(c.heroes, { knight: { max: 7 } });
  assert.deepStrictEqual(c.research.archer, [{ gold: 100, time: 60, gem: 5, ads: 10 }]);
  assert.strictEqual(c.levelCount, 2);
  // 4 slimes that split into 2 blobs each, 1 blob, 2 unknown, 1 placed blob; a self-splitting
  // monster counts its one round of children.
  assert.deepStrictEqual(c.monsters, [4 * 3 + 1 + 2 + 1, 1 + 3]);
  assert.deepStrictEqual(c.shop.skill.map((p) => p.name), ['meteor']);
  assert.deepStrictEqual([c.start.hero, c.start.heroCard, c.start.skill], [{ knight: 1 }, { knight: 1 }, { meteor: 2 }]);
  fs.rmSync(dir, { recursive: true });
});

test('content: a broken source names its file', () => {
  const dir = contentDir({ 'map.dat.json': '[{"wave": ' });
  assert.throws(() => catalog.load(dir), /map\.dat\.json/);
  fs.rmSync(dir, { recursive: true });
});

test('the demo content and the server agree on the salt', () => {
  const c = catalog.load(path.resolve(__dirname, '..', '..', 'content'));
  assert.strictEqual(c.salt, catalog.DEFAULT_SALT);
});
