#!/usr/bin/env node
// Openings for self-play: every line of an openings file (the match
// runner's format: coordinate moves from the start, or a FEN) followed by a
// few random legal plies, so that an engine playing itself does not repeat
// the same games.  Seeded: the same file and seed give the same output.
'use strict';

const fs = require('fs');
const path = require('path');
const { loadChess, makeRandom, parseArgs } = require('./common');

const USAGE = `usage: node scripts/tune/openings.js [options]
  --in FILE          openings to start from (default scripts/match/openings.txt)
  --out FILE         where to write (default: standard output)
  --count N          lines to write, going round the file (default: 4 per opening)
  --min-plies N      random plies added, at least (default 2)
  --max-plies N      and at most (default 4)
  --seed S           seed (default 1)`;

function main() {
  const { opts } = parseArgs(
    process.argv.slice(2),
    { in: path.join(__dirname, '..', 'match', 'openings.txt'), out: '', count: 0, minPlies: 2, maxPlies: 4, seed: 1 },
    USAGE
  );
  if (opts.minPlies < 0 || opts.maxPlies < opts.minPlies) {
    console.error('need 0 <= --min-plies <= --max-plies');
    process.exit(2);
  }
  const Chess = loadChess();
  const random = makeRandom(opts.seed);
  const starts = fs
    .readFileSync(opts.in, 'utf8')
    .split(/\r?\n/)
    .map((l) => l.trim())
    .filter((l) => l && !l.startsWith('#'));
  if (!starts.length) {
    console.error(`${opts.in}: no openings`);
    process.exit(2);
  }
  const count = opts.count > 0 ? opts.count : 4 * starts.length;
  const seen = new Set();
  const out = [];
  for (let i = 0; out.length < count && i < 20 * count; i++) {
    const line = starts[i % starts.length];
    const fenStart = line.includes('/');
    const game = fenStart ? new Chess(line) : new Chess();
    const moves = fenStart ? [] : line.split(/\s+/);
    for (const m of moves) game.move({ from: m.slice(0, 2), to: m.slice(2, 4), promotion: m[4] });
    const plies = opts.minPlies + random.below(opts.maxPlies - opts.minPlies + 1);
    const added = [];
    for (let p = 0; p < plies && !game.isGameOver(); p++) {
      const legal = game.moves({ verbose: true });
      const mv = game.move(legal[random.below(legal.length)]);
      added.push(mv.from + mv.to + (mv.promotion || ''));
    }
    if (game.isGameOver()) continue;
    const text = fenStart ? game.fen() : moves.concat(added).join(' ');
    if (seen.has(text)) continue;
    seen.add(text);
    out.push(text);
  }
  const body = out.join('\n') + '\n';
  if (opts.out) fs.writeFileSync(opts.out, body);
  else process.stdout.write(body);
  console.error(`openings: ${out.length} written from ${starts.length} in ${opts.in}`);
}

main();
