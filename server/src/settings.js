'use strict';
// Server settings from the command line, the environment and an optional JSON file.
// Precedence: command line > environment > config file > defaults.
const fs = require('fs');
const path = require('path');

const SERVER_DIR = path.resolve(__dirname, '..');
const REPO_DIR = path.resolve(SERVER_DIR, '..');

const USAGE = `usage: node src/main.js [options]
  --port N          TCP port, 0 picks a free one (default 8377, env BV_SERVER_PORT)
  --host H          address to listen on (default 127.0.0.1, env BV_SERVER_HOST)
  --db PATH         SQLite file or :memory: (default server/data/brennvale.db, env BV_SERVER_DB)
  --content DIR     demo content folder (default <repo>/content, env BV_CONTENT_DIR)
  --config FILE     JSON settings file (env BV_SERVER_CONFIG)
  --socket-url URL  "socketUrl" sent in login replies (default empty, env BV_SOCKET_URL)
  --test            enable the /__control endpoint for tests (env BV_SERVER_TEST=1)
  --sandbox-receipts  credit purchases with desktop sandbox store receipts (default: only with
                    --test; env BV_SANDBOX_RECEIPTS=1 or 0)
  --verbose         log every request id to stderr (never its parameters)
  --exit-with-stdin stop when stdin reaches end of file (a fixture's pipe)
  --verifier PATH   the game's headless runner that plays battle results again (default
                    <repo>/build/app/brennvale when built; env BV_VERIFIER; "" for none)
  --verify MODE     off, present (results sent with a replay are checked) or required (a
                    result without one is refused); default required, present with --test,
                    off without a runner (env BV_VERIFY)
  --verify-timeout-ms N, --verify-memory-mb N, --verify-jobs N
                    each replay's time and memory limit (20000 ms, 1024 MB) and how many run
                    at once (the machine's cores)
  --arena-bot-ms N  a player alone in the arena queue meets the bot after N ms, 0 never
                    (default: the catalogue's, 3000; env BV_ARENA_BOT_MS)
The signature salt comes from env BV_SIGNATURE_SALT, the config file's "salt", or the content.`;

function parseArgs(argv) {
  const out = {};
  for (let i = 0; i < argv.length; i++) {
    const a = argv[i];
    const take = () => {
      if (i + 1 >= argv.length) throw new Error(`${a} needs a value`);
      return argv[++i];
    };
    switch (a) {
      case '--port': out.port = take(); break;
      case '--host': out.host = take(); break;
      case '--db': out.db = take(); break;
      case '--content': out.contentDir = take(); break;
      case '--config': out.configFile = take(); break;
      case '--socket-url': out.socketUrl = take(); break;
      case '--test': out.test = true; break;
      case '--sandbox-receipts': out.sandboxReceipts = true; break;
      case '--verbose': out.verbose = true; break;
      case '--exit-with-stdin': out.exitWithStdin = true; break;
      case '--arena-bot-ms': out.arenaBotMs = take(); break;
      case '--verifier': out.verifier = take(); break;
      case '--verify': out.verify = take(); break;
      case '--verify-timeout-ms': out.verifyTimeoutMs = take(); break;
      case '--verify-memory-mb': out.verifyMemoryMb = take(); break;
      case '--verify-jobs': out.verifyJobs = take(); break;
      case '--help': case '-h': out.help = true; break;
      default: throw new Error(`unknown option ${a}`);
    }
  }
  return out;
}

function readConfigFile(file) {
  if (!file) return {};
  const text = fs.readFileSync(file, 'utf8');
  const obj = JSON.parse(text);
  if (!obj || typeof obj !== 'object' || Array.isArray(obj)) throw new Error(`${file}: not a JSON object`);
  return obj;
}

function parseFlag(name, v) {
  if (v === true || v === false) return v;
  if (v === '1' || v === 'true') return true;
  if (v === '0' || v === 'false') return false;
  throw new Error(`bad ${name} ${v}`);
}

function parseMs(name, v) {
  if (v === undefined) return undefined;
  const n = Number(v);
  if (!Number.isInteger(n) || n < 0) throw new Error(`bad ${name} ${v}`);
  return n;
}

function parsePort(v) {
  const n = Number(v);
  if (!Number.isInteger(n) || n < 0 || n > 65535) throw new Error(`bad port ${v}`);
  return n;
}

const DEFAULT_VERIFIER = path.join(REPO_DIR, 'build', 'app', 'brennvale');

function positive(name, v, def) {
  if (v === undefined) return def;
  const n = Number(v);
  if (!Number.isInteger(n) || n < 1) throw new Error(`bad ${name} ${v}`);
  return n;
}

// The runner that verifies results, and how.
function verification(args, pick, test) {
  let program = pick(args.verifier, 'BV_VERIFIER', 'verifier', undefined);
  if (program === undefined) program = fs.existsSync(DEFAULT_VERIFIER) ? DEFAULT_VERIFIER : '';
  program = String(program);
  const mode = String(pick(args.verify, 'BV_VERIFY', 'verify', program ? (test ? 'present' : 'required') : 'off'));
  if (!['off', 'present', 'required'].includes(mode)) throw new Error(`bad verify ${mode} (off, present or required)`);
  if (mode !== 'off' && !program) throw new Error(`--verify ${mode} needs a runner (--verifier PATH)`);
  return {
    verifier: program,
    verify: mode,
    verifyTimeoutMs: positive('verifyTimeoutMs', pick(args.verifyTimeoutMs, 'BV_VERIFY_TIMEOUT_MS', 'verifyTimeoutMs', undefined), 20000),
    verifyMemoryMb: positive('verifyMemoryMb', pick(args.verifyMemoryMb, 'BV_VERIFY_MEMORY_MB', 'verifyMemoryMb', undefined), 1024),
    verifyJobs: positive('verifyJobs', pick(args.verifyJobs, 'BV_VERIFY_JOBS', 'verifyJobs', undefined), require('os').cpus().length),
  };
}

// Returns the settings object; throws with a readable message on bad input.
function load(argv = process.argv.slice(2), env = process.env) {
  const args = parseArgs(argv);
  const file = readConfigFile(args.configFile || env.BV_SERVER_CONFIG);
  const pick = (arg, envName, key, def) => {
    if (arg !== undefined) return arg;
    if (env[envName] !== undefined && env[envName] !== '') return env[envName];
    if (file[key] !== undefined) return file[key];
    return def;
  };
  const test = !!(args.test || env.BV_SERVER_TEST === '1' || file.test === true);
  return {
    help: !!args.help,
    port: parsePort(pick(args.port, 'BV_SERVER_PORT', 'port', 8377)),
    host: String(pick(args.host, 'BV_SERVER_HOST', 'host', '127.0.0.1')),
    db: String(pick(args.db, 'BV_SERVER_DB', 'db', path.join(SERVER_DIR, 'data', 'brennvale.db'))),
    contentDir: String(pick(args.contentDir, 'BV_CONTENT_DIR', 'contentDir', path.join(REPO_DIR, 'content'))),
    socketUrl: String(pick(args.socketUrl, 'BV_SOCKET_URL', 'socketUrl', '')),
    // undefined here means "take it from the content"
    salt: pick(undefined, 'BV_SIGNATURE_SALT', 'salt', undefined),
    test,
    sandboxReceipts: parseFlag('sandboxReceipts', pick(args.sandboxReceipts, 'BV_SANDBOX_RECEIPTS', 'sandboxReceipts', test)),
    verbose: !!(args.verbose || env.BV_SERVER_VERBOSE === '1'),
    exitWithStdin: !!args.exitWithStdin,
    arenaBotMs: parseMs('arenaBotMs', pick(args.arenaBotMs, 'BV_ARENA_BOT_MS', 'arenaBotMs', undefined)),
    ...verification(args, pick, test),
  };
}

module.exports = { load, USAGE, SERVER_DIR, REPO_DIR };
