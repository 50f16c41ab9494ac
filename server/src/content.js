'use strict';
// Reads the rules the server needs from the demo content sources (content/containers/*.json):
// the signature salt of the configuration, heroes, towers, skills, research steps and battle bonus
// of the unit configuration, and how many monsters each level can send. Every piece is optional.
const fs = require('fs');
const path = require('path');

const RARITIES = ['common', 'rare', 'epic', 'legendary'];

// JSON with // and /* */ comments outside strings.
function parseJsonc(text) {
  let out = '';
  let i = 0;
  const n = text.length;
  while (i < n) {
    const c = text[i];
    if (c === '"') {
      let j = i + 1;
      while (j < n && text[j] !== '"') j += text[j] === '\\' ? 2 : 1;
      out += text.slice(i, j + 1);
      i = j + 1;
    } else if (c === '/' && text[i + 1] === '/') {
      while (i < n && text[i] !== '\n') i++;
    } else if (c === '/' && text[i + 1] === '*') {
      const end = text.indexOf('*/', i + 2);
      i = end < 0 ? n : end + 2;
    } else {
      out += c;
      i++;
    }
  }
  return JSON.parse(out);
}

function readSource(file) {
  let text;
  try {
    text = fs.readFileSync(file, 'utf8');
  } catch (e) {
    if (e.code === 'ENOENT') return null;
    throw e;
  }
  try {
    return parseJsonc(text);
  } catch (e) {
    throw new Error(`${file}: ${e.message}`);
  }
}

const isMap = (v) => v !== null && typeof v === 'object' && !Array.isArray(v);
const int = (v, d = 0) => (Number.isFinite(Number(v)) ? Math.trunc(Number(v)) : d);

// Monsters one unit of `name` amounts to, its split children included.
function monsterWeight(name, defs, seen = new Set()) {
  const def = defs.get(name);
  if (!def || seen.has(name)) return 1;
  const count = Math.max(0, int(def.spawnCount));
  if (count === 0 || !def.spawnName) return 1;
  seen.add(name);
  const w = 1 + count * monsterWeight(def.spawnName, defs, seen);
  seen.delete(name);
  return w;
}

function levelMonsters(level, defs) {
  let total = 0;
  const isMonster = (name) => {
    const d = defs.get(name);
    return d && (d.type === 'monster' || d.type === 'boss');
  };
  for (const wave of Array.isArray(level.wave) ? level.wave : []) {
    for (const g of isMap(wave) && Array.isArray(wave.group) ? wave.group : []) {
      if (isMap(g)) total += Math.max(0, int(g.count)) * monsterWeight(g.name, defs);
    }
  }
  for (const o of Array.isArray(level.objects) ? level.objects : []) {
    if (isMap(o) && int(o.safe, -1) === -1 && isMonster(o.name)) total += monsterWeight(o.name, defs);
  }
  return total;
}

function load(dir) {
  const out = {};
  if (!dir) return out;
  const src = (name) => readSource(path.join(dir, 'containers', name));

  const conf = src('BRENNVALE.json');
  if (isMap(conf) && Array.isArray(conf.text) && typeof conf.text[4] === 'string') out.salt = conf.text[4];

  const units = src('config.dat.json');
  const defs = new Map();
  if (isMap(units)) {
    for (const d of Array.isArray(units.objects) ? units.objects : []) {
      if (isMap(d) && typeof d.name === 'string') defs.set(d.name, d);
    }
    if (units.winFrom !== undefined) out.winFrom = int(units.winFrom, 100);
    if (units.winTo !== undefined) out.winTo = int(units.winTo, 200);
    if (Array.isArray(units.heroUpgrade) && units.heroUpgrade.length > 0) {
      out.heroUpgrade = units.heroUpgrade.map((s) => ({ gold: int(isMap(s) && s.gold), card: int(isMap(s) && s.card) }));
    }
    const heroMax = Array.isArray(units.heroMax) ? units.heroMax : [];
    out.heroes = {};
    out.heroNames = {};
    out.towers = [];
    out.research = {};
    for (const d of defs.values()) {
      if (d.type === 'tower') out.towers.push(d.name);
      if (d.type === 'hero') {
        const rarity = Math.max(0, RARITIES.indexOf(d.rarity));
        const max = heroMax[rarity] !== undefined ? int(heroMax[rarity]) : undefined;
        out.heroes[d.nameID || d.name] = max === undefined ? {} : { max };
        // A battle names its heroes by definition, the progress by their id.
        out.heroNames[d.name] = d.nameID || d.name;
      }
      if ((d.type === 'tower' || d.type === 'home') && Array.isArray(d.baseUpgrade) && d.baseUpgrade.length) {
        out.research[d.name] = d.baseUpgrade.map((s) => ({
          gold: int(isMap(s) && s.gold), time: int(isMap(s) && s.time), gem: int(isMap(s) && s.gem), ads: int(isMap(s) && s.ads),
        }));
      }
    }
    const skills = Array.isArray(units.skill) ? units.skill.filter((s) => isMap(s) && typeof s.name === 'string') : [];
    out.skills = skills.map((s) => s.name);
  }

  const levels = src('map.dat.json');
  if (Array.isArray(levels) && levels.length > 0) {
    out.levelCount = levels.length;
    out.monsters = levels.map((l) => (isMap(l) ? levelMonsters(l, defs) : 0));
  }
  return out;
}

module.exports = { load, parseJsonc, levelMonsters, monsterWeight };
