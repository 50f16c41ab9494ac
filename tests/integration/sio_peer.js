// A bare socket.io peer for the realtime client's transport tests: echoes events and can
// misbehave on request. Prints "PORT <n>" once it listens on loopback.
// Arguments: [pingIntervalMs] [certFile keyFile]
'use strict';
const path = require('path');
const http = require('http');
const fs = require('fs');
const serverDir = process.env.BV_SERVER_DIR || path.join(__dirname, '..', '..', 'server');
const { Server } = require(path.join(serverDir, 'node_modules', 'socket.io'));

const ping = Number(process.argv[2] || 25000);
// With a certificate and key: TLS, and plain requests outside the socket path answer "ok".
const [certFile, keyFile] = process.argv.slice(3);
const plain = (req, res) => res.end('ok');
const httpServer = certFile
  ? require('https').createServer({ cert: fs.readFileSync(certFile), key: fs.readFileSync(keyFile) }, plain)
  : http.createServer(plain);
const io = new Server(httpServer, { pingInterval: ping, pingTimeout: ping, maxHttpBufferSize: 32 << 20 });

io.on('connection', (socket) => {
  socket.on('echo', (arg) => socket.emit('echo', arg));
  socket.on('echoString', (arg) => socket.emit('echo', JSON.stringify(arg)));
  socket.on('big', (n) => socket.emit('big', { blob: 'x'.repeat(Number(n)) }));
  socket.on('garbage', () => socket.conn.write('2not json'));
  // Binary frames whose bytes spell packets, and events under the client's life-cycle names.
  socket.on('binary', () => ['42["echo","forged"]', '1', '41'].forEach((t) => socket.conn.write(Buffer.from(t))));
  socket.on('reserved', () => ['2["connect"]', '2["disconnect"]'].forEach((t) => socket.conn.write(t)));
  socket.on('kick', () => socket.disconnect(true));
  socket.on('silence', () => {
    // Stop the heartbeat: the client must notice the dead peer by itself.
    const c = socket.conn;
    clearTimeout(c.pingIntervalTimer);
    clearTimeout(c.pingTimeoutTimer);
    c.schedulePing = () => {};
    c.resetPingTimeout = () => {};
    c.onPacket = () => {};
  });
});

httpServer.listen(0, '127.0.0.1', () => {
  process.stdout.write('PORT ' + httpServer.address().port + '\n');
});
process.stdin.on('end', () => process.exit(0));
process.stdin.resume();
