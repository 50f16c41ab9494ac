'use strict';
// Test-only fault injection: one-shot rules that change how the next matching reply goes out,
// a standing delay for every reply, and a record of the requests received (test mode only,
// authenticated requests only, bounded in entries and bytes).

const ACTIONS = new Set([
  'delay',        // hold the reply "ms" milliseconds
  'drop',         // never answer (HTTP: the request stays open until the client gives up)
  'http',         // HTTP only: answer with status "status" (default 500)
  'close',        // socket: disconnect instead of answering; HTTP: cut the connection
  'nonjson',      // answer with a text that is not JSON
  'unknownId',    // socket: first send a reply for id "replyId" (default 424242), then the real one
  'ec',           // answer {"ec": "ec", "msg"} instead of running the request
  'result',       // socket: answer with "result" as it stands (any JSON) instead of running the request
  'unauthorized', // socket: answer the next "authentication" with "unauthorized"
]);

const SECRET_KEYS = new Set(['session', 'signature', 'accessToken', 'receipt', 'deviceToken', 'token']);

// Copy of a request's parameters safe to show to tests and logs.
function redact(value, depth = 0) {
  if (depth > 8 || value === null || typeof value !== 'object') return value;
  if (Array.isArray(value)) return value.map((v) => redact(v, depth + 1));
  const out = {};
  for (const [k, v] of Object.entries(value)) out[k] = SECRET_KEYS.has(k) ? '<hidden>' : redact(v, depth + 1);
  return out;
}

const RECORD_MAX_ENTRIES = 1000;
const RECORD_MAX_BYTES = 1 << 20;
// Parameters larger than this are recorded as their size only.
const RECORD_MAX_ENTRY_BYTES = 16 << 10;

class Faults {
  // recording: whether record() keeps anything (the record is only shown in test mode).
  constructor({ recording = true, maxBytes = RECORD_MAX_BYTES, maxEntryBytes = RECORD_MAX_ENTRY_BYTES } = {}) {
    this.reset();
    this.recording = recording;
    this.maxBytes = maxBytes;
    this.maxEntryBytes = maxEntryBytes;
    this.clearRequests();
  }

  clearRequests() {
    this.requests = [];
    this.sizes = [];
    this.requestBytes = 0;
  }

  reset() {
    this.rules = [];
    this.delayMs = 0;
  }

  // rule: {action, id?, transport?, count?, ms?, status?, ec?, replyId?, result?}; throws on a bad rule.
  add(rule) {
    if (!rule || !ACTIONS.has(rule.action)) throw new Error(`unknown action ${rule && rule.action}`);
    const count = rule.count === undefined ? 1 : Number(rule.count);
    if (!Number.isInteger(count) || count < 1) throw new Error('count must be a positive integer');
    if (rule.transport !== undefined && rule.transport !== 'http' && rule.transport !== 'socket') {
      throw new Error('transport must be "http" or "socket"');
    }
    this.rules.push({ ...rule, count });
  }

  // The first rule matching this reply, used up by one; null when none.
  take(transport, id) {
    for (let i = 0; i < this.rules.length; i++) {
      const r = this.rules[i];
      if (r.action === 'unauthorized') continue;
      if (r.transport && r.transport !== transport) continue;
      if (r.id !== undefined && Number(r.id) !== id) continue;
      if (transport === 'http' && r.action === 'unknownId') continue;
      if (transport === 'socket' && r.action === 'http') continue;
      if (transport === 'http' && r.action === 'result') continue;
      if (--r.count === 0) this.rules.splice(i, 1);
      return r;
    }
    return null;
  }

  takeUnauthorized() {
    const i = this.rules.findIndex((r) => r.action === 'unauthorized');
    if (i < 0) return false;
    if (--this.rules[i].count === 0) this.rules.splice(i, 1);
    return true;
  }

  record(transport, id, params) {
    if (!this.recording) return;
    let shown = redact(params);
    let size = JSON.stringify(shown).length;
    if (size > this.maxEntryBytes) {
      shown = { '<bytes>': size };
      size = JSON.stringify(shown).length;
    }
    this.requests.push({ transport, id, params: shown });
    this.sizes.push(size);
    this.requestBytes += size;
    while (this.requests.length > RECORD_MAX_ENTRIES || (this.requestBytes > this.maxBytes && this.requests.length > 1)) {
      this.requests.shift();
      this.requestBytes -= this.sizes.shift();
    }
  }
}

module.exports = { Faults, redact };
