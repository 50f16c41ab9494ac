'use strict';
// JSON from clients with a nesting limit checked before parsing: a deeply nested message would
// otherwise be parsed whole and then overflow the stack of whatever walks it (copying,
// comparing, serialising). The game never sends more than a few levels.
const { EC, ApiError } = require('./errors');

const MAX_DEPTH = 32;

const QUOTE = 34;
const BACKSLASH = 92;
const OPEN_BRACKET = 91;
const CLOSE_BRACKET = 93;
const OPEN_BRACE = 123;
const CLOSE_BRACE = 125;

// Whether the JSON text (a string, or bytes: the characters counted are ASCII either way) nests
// arrays and objects deeper than `limit`. One pass, no recursion; stops at the first level
// too deep. Malformed text is left to the parser.
function tooDeep(text, limit = MAX_DEPTH) {
  const isText = typeof text === 'string';
  const n = text.length;
  let depth = 0;
  let inString = false;
  for (let i = 0; i < n; i++) {
    const c = isText ? text.charCodeAt(i) : text[i];
    if (inString) {
      if (c === BACKSLASH) i++;
      else if (c === QUOTE) inString = false;
    } else if (c === QUOTE) {
      inString = true;
    } else if (c === OPEN_BRACKET || c === OPEN_BRACE) {
      if (++depth > limit) return true;
    } else if (c === CLOSE_BRACKET || c === CLOSE_BRACE) {
      depth--;
    }
  }
  return false;
}

class TooDeepError extends ApiError {
  constructor() {
    super(EC.BAD_REQUEST, 'message nested too deep');
    // body-parser keeps this status for the HTTP reply.
    this.status = 400;
  }
}

// JSON.parse with the nesting limit; throws TooDeepError or SyntaxError.
function parse(text, limit = MAX_DEPTH) {
  if (tooDeep(text, limit)) throw new TooDeepError();
  return JSON.parse(text);
}

module.exports = { tooDeep, parse, TooDeepError, MAX_DEPTH };
