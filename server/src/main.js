'use strict';
// Entry point: node src/main.js [--port N] [--db PATH|:memory:] [--test] ...
// Prints "listening <port>" on stdout once it accepts connections; nothing else goes to stdout.
const settingsLib = require('./settings');
const { createServer } = require('./server');

async function main() {
  let settings;
  try {
    settings = settingsLib.load();
  } catch (e) {
    console.error(`devserver: ${e.message}\n${settingsLib.USAGE}`);
    process.exit(2);
  }
  if (settings.help) {
    console.log(settingsLib.USAGE);
    return;
  }
  // Said at every start: a server that credits sandbox receipts gives gems away.
  console.error(settings.sandboxReceipts
    ? 'devserver: sandbox store receipts are accepted (development setting; never on a real server)'
    : 'devserver: sandbox store receipts are refused');
  const server = createServer(settings);
  const port = await server.listen();
  process.stdout.write(`listening ${port}\n`);
  const stop = () => server.close().then(() => process.exit(0));
  process.on('SIGTERM', stop);
  process.on('SIGINT', stop);
  // A test fixture that dies leaves our stdin at end of file: go with it.
  if (settings.exitWithStdin) {
    process.stdin.on('end', stop);
    process.stdin.on('error', () => {});
    process.stdin.resume();
  }
}

main().catch((e) => {
  console.error(`devserver: ${e.stack || e}`);
  process.exit(1);
});
