'use strict';
// The socket.io packet parser with the nesting limit of json.js applied before a packet's JSON
// is parsed. A packet that is too deep becomes its event with the TOO_DEEP payload, so that the
// handler can answer it like any other malformed message; without a readable event name it is
// refused like an unreadable packet (socket.io closes that connection).
const parser = require('socket.io-parser');
const { tooDeep } = require('./json');

const TOO_DEEP = Object.freeze({ tooDeep: true });

// The event name at the start of a packet's data: ["api", ...
const EVENT_NAME = /^\[\s*"([A-Za-z0-9_-]{1,64})"/;

class Decoder extends parser.Decoder {
  tryParse(str) {
    if (!tooDeep(str)) return super.tryParse(str);
    const m = EVENT_NAME.exec(str);
    return m ? [m[1], TOO_DEEP] : undefined;
  }
}

module.exports = { Encoder: parser.Encoder, Decoder, protocol: parser.protocol, TOO_DEEP };
