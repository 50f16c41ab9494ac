#!/usr/bin/env node
'use strict';
// Compiles every translation unit of a build's compile_commands.json with clang (syntax only)
// at -Wall -Wextra and fails on the first warning, so the code stays quiet for both compilers.
// Usage: node scripts/clang-warnings.js BUILD_DIR [clang++]
const fs = require('fs');
const os = require('os');
const { spawn } = require('child_process');

const [buildDir, clang = 'clang++'] = process.argv.slice(2);
if (!buildDir) {
  console.error('usage: clang-warnings.js BUILD_DIR [clang++]');
  process.exit(2);
}
const entries = JSON.parse(fs.readFileSync(`${buildDir}/compile_commands.json`, 'utf8'))
  .filter((e) => /\.(cpp|cc|cxx)$/.test(e.file) && !e.file.includes('/_deps/'));

// The build's own command with clang in place of the compiler (and of a launcher before it),
// no object output, and the warnings as errors.
function shellWords(command) {
  const words = [];
  let word = null, quote = null;
  for (let i = 0; i < command.length; i++) {
    const c = command[i];
    if (quote) {
      if (c === quote) quote = null;
      else if (c === '\\' && quote === '"' && i + 1 < command.length) word += command[++i];
      else word += c;
    } else if (c === '"' || c === "'") {
      quote = c;
      word = word === null ? '' : word;
    } else if (c === '\\' && i + 1 < command.length) {
      word = (word === null ? '' : word) + command[++i];
    } else if (/\s/.test(c)) {
      if (word !== null) words.push(word);
      word = null;
    } else {
      word = (word === null ? '' : word) + c;
    }
  }
  if (word !== null) words.push(word);
  return words;
}

function clangArgs(entry) {
  const words = entry.arguments || shellWords(entry.command);
  let i = 0;
  while (i < words.length && /(^|\/)(ccache|sccache)$/.test(words[i])) i++;
  const args = [];
  for (let k = i + 1; k < words.length; k++) {
    const w = words[k];
    if (w === '-o' || w === '-MF' || w === '-MT' || w === '-MQ') { k++; continue; }
    if (w === '-c' || w === '-MD' || w === '-MMD') continue;
    args.push(w);
  }
  // g++-only switches of some builds (sanitizer builds silence two false g++ warnings) mean
  // nothing to clang.
  return [...args, '-fsyntax-only', '-Wall', '-Wextra', '-Wno-unused-parameter', '-Wno-unknown-warning-option', '-Werror'];
}

const jobs = Math.max(1, os.cpus().length);
let next = 0, failed = 0, done = 0;
function run() {
  if (next >= entries.length) return Promise.resolve();
  const e = entries[next++];
  return new Promise((resolve) => {
    const p = spawn(clang, clangArgs(e), { cwd: e.directory });
    let out = '';
    p.stdout.on('data', (d) => { out += d; });
    p.stderr.on('data', (d) => { out += d; });
    p.on('error', (err) => { out += String(err); });
    p.on('close', (code) => {
      done++;
      if (code !== 0 || /warning:/.test(out)) {
        failed++;
        process.stdout.write(`${e.file}\n${out}\n`);
      }
      resolve();
    });
  }).then(run);
}
Promise.all(Array.from({ length: jobs }, run)).then(() => {
  console.log(`clang -Wall -Wextra: ${done} files, ${failed} with warnings`);
  process.exit(failed ? 1 : 0);
});
