'use strict';
// The game rules the server enforces: starting profile, prices, shop packs, research steps,
// hero level-ups, battle reward bounds. Defaults here; the demo content (when present) and an
// optional server/catalog.json override them.
const fs = require('fs');
const path = require('path');
const { SERVER_DIR } = require('./settings');

// Salt of the demo configuration (its text 4); a server setting overrides it.
const DEFAULT_SALT = 'brennvale-demo-salt';

function defaults() {
  return {
    salt: DEFAULT_SALT,
    start: { gold: 1000, gem: 50, heroSlot: 1, hero: {}, heroCard: {}, skill: {} },
    winFrom: 100,
    winTo: 200,
    // Levels on the world map; monsters[i] = monsters level i + 1 can ever send (null: unknown).
    levelCount: 40,
    monsters: [],
    // Used when a level's monster count is unknown.
    maxMonstersPerLevel: 600,
    heroUpgrade: [
      { gold: 0, card: 1 }, { gold: 200, card: 2 }, { gold: 500, card: 5 }, { gold: 1000, card: 10 },
      { gold: 2000, card: 20 }, { gold: 4000, card: 50 },
    ],
    // hero name -> highest level
    heroes: {},
    // a hero's definition name (what a battle replay names) -> its name above, where they differ
    heroNames: {},
    // the buildings a squad may take (null: any)
    towers: null,
    // how many towers, heroes and skills a squad takes at most (the game's squad slots)
    squadSlots: [4, 5, 3],
    // building name -> research steps [{gold, time (s), gem, ads (s)}]
    research: {},
    skills: [],
    shop: {
      special: [
        { id: 1, name: 'Starter Pack', package: 'bv.special1', price: 4.99, cross: '$9.99',
          chest: [{ name: 'Wooden Chest', count: 1 }], gold: [5000], gem: [100], hero: [] },
      ],
      chest: [
        { id: 11, name: 'Wooden Chest', price: 500, priceType: 1, gold: [50, 150], gem: [0, 5], cards: 1 },
        { id: 12, name: 'Metallic Chest', price: 60, priceType: 2, gold: [200, 500], gem: [5, 15], cards: 3 },
        { id: 13, name: 'Magical Chest', price: 180, priceType: 2, gold: [500, 1500], gem: [10, 30], cards: 10 },
      ],
      gem: [
        { id: 21, name: 'Handful of Gems', package: 'bv.gem1', price: 0.99, gem: 100 },
        { id: 22, name: 'Bag of Gems', package: 'bv.gem2', price: 4.99, gem: 550 },
        { id: 23, name: 'Chest of Gems', package: 'bv.gem3', price: 9.99, gem: 1200 },
      ],
      gold: [
        { id: 31, name: 'Pile of Gold', gem: 10, gold: 1000 },
        { id: 32, name: 'Sack of Gold', gem: 45, gold: 5000 },
        { id: 33, name: 'Cart of Gold', gem: 80, gold: 10000 },
      ],
      skill: [],
      promotionSeconds: 3 * 24 * 3600,
    },
    newPacks: [
      { id: 41, name: 'Hero Pack', package: 'bv.newpack1', price: 2.99, oldPrice: 5.99, gem: 200, gold: 2000 },
      { id: 42, name: 'Gold Pack', package: 'bv.newpack2', price: 1.99, oldPrice: 3.99, gem: 0, gold: 8000 },
    ],
    wheel: {
      list: [
        { type: 'gold', name: 'gold', value: 100 }, { type: 'energy', name: 'energy', value: 5 },
        { type: 'gem', name: 'gem', value: 5 }, { type: 'chest', name: 'Wooden Chest', value: 1 },
        { type: 'gold', name: 'gold', value: 300 }, { type: 'energy', name: 'energy', value: 10 },
        { type: 'gem', name: 'gem', value: 20 }, { type: 'chest', name: 'Metallic Chest', value: 1 },
      ],
      freeSpins: 1, adsSpins: 3, buyPrice: 20,
    },
    videoGold: 50,
    videoWaitSeconds: 600,
  };
}

function readJson(file) {
  try {
    return JSON.parse(fs.readFileSync(file, 'utf8'));
  } catch (e) {
    if (e.code === 'ENOENT') return null;
    throw new Error(`${file}: ${e.message}`);
  }
}

// Deep merge of plain objects; arrays and scalars from `over` replace.
function merge(base, over) {
  if (!over || typeof over !== 'object' || Array.isArray(over)) return base;
  const out = { ...base };
  for (const [k, v] of Object.entries(over)) {
    out[k] = v && typeof v === 'object' && !Array.isArray(v) && base[k] && typeof base[k] === 'object' &&
      !Array.isArray(base[k]) ? merge(base[k], v) : v;
  }
  return out;
}

function load(contentDir) {
  let cat = defaults();
  cat = merge(cat, require('./content').load(contentDir));
  cat = merge(cat, readJson(path.join(SERVER_DIR, 'catalog.json')));
  // A new player starts with the first hero and a few charges of every skill, unless the
  // catalogue says otherwise.
  const heroNames = Object.keys(cat.heroes);
  if (Object.keys(cat.start.hero).length === 0 && heroNames.length > 0) {
    cat.start = { ...cat.start, hero: { [heroNames[0]]: 1 }, heroCard: { [heroNames[0]]: 1 } };
  }
  if (Object.keys(cat.start.skill).length === 0 && cat.skills.length > 0) {
    cat.start = { ...cat.start, skill: Object.fromEntries(cat.skills.map((n) => [n, 2])) };
  }
  // Every skill of the unit configuration is on sale unless the catalogue lists skill packs.
  if (cat.shop.skill.length === 0) {
    cat.shop.skill = cat.skills.map((name, i) => ({ id: 51 + i, name, price: 20, priceType: 2, quantity: 3 }));
  }
  return cat;
}

module.exports = { load, defaults, merge, DEFAULT_SALT };
