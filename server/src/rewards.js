'use strict';
// Random rewards the server draws: chest contents and wheel slots.

const CHEST_NAMES = ['Wooden Chest', 'Metallic Chest', 'Magical Chest'];

function between(range, rng) {
  if (!Array.isArray(range)) return Number(range) || 0;
  const [lo, hi] = range;
  return lo + Math.floor(rng() * (hi - lo + 1));
}

function chestPack(catalog, name) {
  return catalog.shop.chest.find((c) => c.name === name) || catalog.shop.chest[catalog.shop.chest.length - 1];
}

// Opens a chest into the player's data; returns the reply fields of a chest result.
function openChest(data, catalog, name, rng = Math.random) {
  const pack = chestPack(catalog, name) || { gold: [0, 0], gem: [0, 0], cards: 0 };
  const addGold = between(pack.gold, rng);
  const addGem = between(pack.gem, rng);
  const heroes = Object.keys(catalog.heroes);
  const cards = {};
  for (let i = 0; i < (pack.cards || 0) && heroes.length > 0; i++) {
    const h = heroes[Math.floor(rng() * heroes.length)];
    cards[h] = (cards[h] || 0) + 1;
  }
  for (const [h, n] of Object.entries(cards)) {
    data.heroCard[h] = (data.heroCard[h] || 0) + n;
    if (!data.hero[h]) data.hero[h] = 1;
  }
  data.gold += addGold;
  data.gem += addGem;
  return {
    chestName: pack.name || name, name: pack.name || name, cards,
    hero: data.hero, heroCard: data.heroCard,
    addGold, addGem, gold: data.gold, gem: data.gem,
  };
}

module.exports = { openChest, between, CHEST_NAMES };
