#!/usr/bin/env node
// Positions for fitting the evaluation, sampled from finished games.
//
// Reads PGN files (as the match runner writes them), replays every game and
// writes one line per sampled position: FEN;RESULT, the result 1.0 / 0.5 /
// 0.0 from White's view.  Quiet positions only: none of the first plies,
// none with the side to move in check or without a move, none right after a
// capture or a promotion.  Games without a result or lost by a fault (time,
// a hang, a crash, an illegal move, ...) are left out.  At most --per-game
// positions a game, chosen by a random generator seeded by --seed, so the
// same files and seed give the same output; a position already written (the
// same board, side, castling and en-passant square) is not written again.
'use strict';

const fs = require('fs');
const { loadChess, makeRandom, parseArgs } = require('./common');

const USAGE = `usage: node scripts/tune/positions.js [options] GAMES.pgn...
  --out FILE         where to write (default: standard output)
  --per-game K       at most K positions a game (default 10)
  --skip-plies N     none of the first N plies of a game (default 8)
  --seed S           seed of the sampling (default 1)`;

const RESULTS = { '1-0': '1.0', '0-1': '0.0', '1/2-1/2': '0.5' };

// How the match runner ends a game other than by a fault.
function endedNormally(termination) {
  if (termination === undefined) return true;  // not the runner's PGN: trust the result
  const t = termination.trim();
  return (
    ['checkmate', 'stalemate', 'insufficient material', 'threefold repetition', 'fifty-move rule'].includes(t) ||
    t.startsWith('adjudicated') ||
    t.endsWith(' resigns')
  );
}

// Splits a file into the text of each game: a game starts at a tag line
// that follows movetext (or the start of the file).
function splitGames(text) {
  const games = [];
  let current = [];
  let inMoves = false;
  for (const line of text.split(/\r?\n/)) {
    const tag = line.startsWith('[');
    if (tag && inMoves) {
      games.push(current.join('\n'));
      current = [];
      inMoves = false;
    }
    if (!tag && line.trim() !== '') inMoves = true;
    current.push(line);
  }
  if (current.some((l) => l.trim() !== '')) games.push(current.join('\n'));
  return games;
}

function tags(gameText) {
  const out = {};
  for (const m of gameText.matchAll(/^\[(\w+)\s+"((?:[^"\\]|\\.)*)"\]\s*$/gm)) out[m[1]] = m[2];
  return out;
}

// The key under which two positions count as the same: FEN without the move counters.
const positionKey = (fen) => fen.split(' ').slice(0, 4).join(' ');

// The candidate positions of one game, in order, as FEN text.
function candidates(Chess, gameText, skipPlies) {
  const game = new Chess();
  game.loadPgn(gameText);
  const history = game.history({ verbose: true });
  const out = [];
  for (let ply = 1; ply <= history.length; ply++) {
    const move = history[ply - 1];
    if (ply <= skipPlies || move.isCapture() || move.isPromotion()) continue;
    const after = new Chess(move.after);
    if (after.inCheck() || after.moves().length === 0) continue;
    out.push(move.after);
  }
  return out;
}

// k of the items, chosen at random, in their original order.
function sample(items, k, random) {
  const index = items.map((_, i) => i);
  const n = Math.min(k, index.length);
  for (let i = 0; i < n; i++) {
    const j = i + random.below(index.length - i);
    [index[i], index[j]] = [index[j], index[i]];
  }
  return index
    .slice(0, n)
    .sort((a, b) => a - b)
    .map((i) => items[i]);
}

function main() {
  const { opts, rest: files } = parseArgs(
    process.argv.slice(2),
    { out: '', perGame: 10, skipPlies: 8, seed: 1 },
    USAGE
  );
  if (!files.length) {
    console.error(USAGE);
    process.exit(2);
  }
  const Chess = loadChess();
  const random = makeRandom(opts.seed);
  const seen = new Set();
  const lines = [];
  const count = { games: 0, noResult: 0, fault: 0, unreadable: 0, used: 0, duplicates: 0 };
  for (const file of files) {
    for (const text of splitGames(fs.readFileSync(file, 'utf8'))) {
      count.games++;
      const t = tags(text);
      const result = RESULTS[t.Result];
      if (!result) {
        count.noResult++;
        continue;
      }
      if (!endedNormally(t.Termination)) {
        count.fault++;
        continue;
      }
      let fens;
      try {
        fens = candidates(Chess, text, opts.skipPlies);
      } catch (e) {
        count.unreadable++;
        console.error(`${file}: game ${count.games} unreadable: ${e.message}`);
        continue;
      }
      count.used++;
      for (const fen of sample(fens, opts.perGame, random)) {
        const key = positionKey(fen);
        if (seen.has(key)) {
          count.duplicates++;
          continue;
        }
        seen.add(key);
        lines.push(`${fen};${result}`);
      }
    }
  }
  const body = lines.length ? lines.join('\n') + '\n' : '';
  if (opts.out) fs.writeFileSync(opts.out, body);
  else process.stdout.write(body);
  console.error(
    `positions: ${count.games} games, ${count.used} used, ${count.noResult} without a result, ` +
      `${count.fault} ended by a fault, ${count.unreadable} unreadable; ` +
      `${lines.length} positions written, ${count.duplicates} duplicates left out`
  );
}

if (require.main === module) main();

module.exports = { splitGames, tags, endedNormally, candidates, sample, positionKey };
