'use strict';
// Socket "api" handlers of the shop requests; they replace the rows of the same ids in api.js.
module.exports = { HANDLERS: {} };
