// What positions.js and openings.js share: chess.js from the match runner's
// folder, a seeded random number generator and a small option reader.
'use strict';

const path = require('path');

function loadChess() {
  const where = path.join(__dirname, '..', 'match', 'node_modules', 'chess.js');
  try {
    return require(where).Chess;
  } catch (e) {
    console.error(`chess.js is missing: run \`npm ci\` in ${path.join(__dirname, '..', 'match')}`);
    process.exit(2);
  }
}

// mulberry32: 32 bits of state, the same stream for the same seed.
function makeRandom(seed) {
  let state = seed >>> 0;
  const next = () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  // A whole number in [0, n).
  next.below = (n) => Math.floor(next() * n);
  return next;
}

// Reads --name value pairs into the defaults' fields (numbers stay
// numbers); what is left are the positional arguments.
function parseArgs(argv, defaults, usage) {
  const opts = { ...defaults };
  const rest = [];
  for (let i = 0; i < argv.length; i++) {
    const a = argv[i];
    if (a === '--help' || a === '-h') {
      console.log(usage);
      process.exit(0);
    }
    if (!a.startsWith('--')) {
      rest.push(a);
      continue;
    }
    const key = a.slice(2).replace(/-([a-z])/g, (_, c) => c.toUpperCase());
    if (!(key in defaults) || i + 1 >= argv.length) {
      console.error(`${a}: unknown option or no value\n${usage}`);
      process.exit(2);
    }
    const value = argv[++i];
    if (typeof defaults[key] === 'number') {
      const n = Number(value);
      if (!Number.isFinite(n)) {
        console.error(`${a}: not a number: ${value}`);
        process.exit(2);
      }
      opts[key] = n;
    } else {
      opts[key] = value;
    }
  }
  return { opts, rest };
}

module.exports = { loadChess, makeRandom, parseArgs };
