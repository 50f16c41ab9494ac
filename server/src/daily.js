'use strict';
// Socket "api" handlers of the daily requests; they replace the rows of the same ids in api.js.
module.exports = { HANDLERS: {} };
