'use strict';
// Readers of request parameters and the balance helpers every handler module shares.
const { EC, fail } = require('./errors');

const isObj = (v) => v !== null && typeof v === 'object' && !Array.isArray(v);

// ---- parameter readers ----
function int(params, key, { min = -Infinity, max = Infinity, def } = {}) {
  let v = params[key];
  if (v === undefined || v === null) {
    if (def !== undefined) return def;
    fail(EC.BAD_REQUEST, `missing "${key}"`);
  }
  if (typeof v === 'string' && v.trim() !== '') v = Number(v);
  if (typeof v !== 'number' || !Number.isInteger(v) || v < min || v > max) fail(EC.BAD_REQUEST, `bad "${key}"`);
  return v;
}

function text(params, key, maxLen = 128) {
  const v = params[key];
  if (typeof v !== 'string' || v === '' || v.length > maxLen) fail(EC.BAD_REQUEST, `missing or bad "${key}"`);
  return v;
}

function packageId(params) {
  return int(params, params.packageId !== undefined ? 'packageId' : 'id');
}

// ---- balances ----
function pay(data, amount, currency) {
  if (!Number.isSafeInteger(amount) || amount < 0) fail(EC.INTERNAL, 'bad price in the catalogue');
  if (data[currency] < amount) fail(EC.NOT_ENOUGH, currency === 'gold' ? 'not enough gold' : 'not enough gems');
  data[currency] -= amount;
}

const currencyOf = (pack) => (Number(pack.priceType) === 1 ? 'gold' : 'gem');

function findPack(list, id) {
  const p = (list || []).find((x) => Number(x.id) === id);
  if (!p) fail(EC.BAD_REQUEST, 'no such package');
  return p;
}

module.exports = { isObj, int, text, packageId, pay, currencyOf, findPack };
