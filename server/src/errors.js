'use strict';
// Reply codes ("ec"). 0, 403, 497, 498 and 9999 have fixed meanings for the game; the others
// are this server's own and always come with a "msg".
const EC = {
  OK: 0,
  BAD_REQUEST: 400,        // missing or malformed parameters
  BAD_SIGNATURE: 401,      // login signature does not match the device
  NOT_ENOUGH: 402,         // balance (gold, gems, cards, spins) too low
  SESSION: 403,            // session unknown or expired: log in again
  UNKNOWN_REQUEST: 404,    // request id or API name this server does not answer
  NOT_ALLOWED: 409,        // state does not allow it (locked level, max level, research running)
  BAD_RESULT: 422,         // battle result that cannot have happened
  TWO_PROGRESSIONS: 497,
  IN_USE: 498,
  INTERNAL: 500,
};

class ApiError extends Error {
  constructor(ec, msg, extra) {
    super(msg);
    this.ec = ec;
    this.extra = extra || {};
  }
  reply() { return { ec: this.ec, msg: this.message, ...this.extra }; }
}

const fail = (ec, msg, extra) => { throw new ApiError(ec, msg, extra); };

module.exports = { EC, ApiError, fail };
