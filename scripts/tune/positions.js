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
  --seed S           seed of the sampling (default 1)
  --self-test        check the sampling on games known by hand`;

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

// The tags of a game.  A value runs to the last quote of its line: the
// runner writes a fault's move text into Termination with its quotes.
function tags(gameText) {
  const out = {};
  for (const m of gameText.matchAll(/^\[(\w+)\s+"(.*)"\]\s*$/gm)) out[m[1]] = m[2];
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

// The lines for the games of each text (a file's contents), and what
// became of the games.
function collect(Chess, texts, opts, warn = () => {}) {
  const random = makeRandom(opts.seed);
  const seen = new Set();
  const lines = [];
  const count = { games: 0, noResult: 0, fault: 0, unreadable: 0, used: 0, duplicates: 0 };
  for (const fileText of texts) {
    for (const text of splitGames(fileText)) {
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
        warn(`game ${count.games} unreadable: ${e.message}`);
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
  return { lines, count };
}

// Games whose positions are known by hand: which plies are captures,
// checks and promotions, which games end by a fault or not at all.
const FIXTURE = `[Event "fixture"]
[Result "1/2-1/2"]
[Termination "adjudicated: ply limit"]

1. e4 e5 2. Nf3 Nc6 3. Bc4 Nf6 4. Ng5 d5 5. exd5 Na5 6. Bb5+ c6 7. dxc6 bxc6
8. Be2 h6 9. Nf3 e4 1/2-1/2

[Event "fixture"]
[Result "0-1"]
[Termination "VEXA (1) loses on time"]

1. e4 e5 2. Nf3 Nc6 3. Bc4 Nf6 4. Ng5 d5 5. exd5 Nxd5 6. Nxf7 Kxf7 7. Qf3+ Ke6 0-1

[Event "fixture"]
[Result "1-0"]
[Termination "VEXA (2) unparsable move "0000""]

1. e4 e5 2. Nf3 Nc6 3. Bc4 Nf6 4. Ng5 d5 5. exd5 Nxd5 6. Nxf7 Kxf7 7. Qf3+ Ke6 1-0

[Event "fixture"]
[Result "*"]

1. d4 d5 2. c4 e6 3. Nc3 Nf6 4. Bg5 Be7 5. e3 O-O *

[Event "fixture"]
[Result "1-0"]
[SetUp "1"]
[FEN "8/P6k/8/8/8/8/6K1/8 w - - 0 1"]
[Termination "VEXA (2) resigns"]

1. a8=Q Kg6 2. Qe4+ Kf6 3. Kf2 Kg5 1-0

[Event "fixture"]
[Result "0-1"]
[Termination "checkmate"]

1. e4 e5 2. Nf3 Nc6 3. Bc4 Nf6 4. Ng5 d5 5. exd5 Na5 6. Bb5+ c6 7. dxc6 bxc6
8. Be2 h6 9. Nf3 e4 0-1
`;

function selfTest() {
  const Chess = loadChess();
  let failed = 0;
  const check = (what, ok, detail = '') => {
    if (!ok) failed++;
    console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}${ok || !detail ? '' : ': ' + detail}`);
  };
  const all = collect(Chess, [FIXTURE], { perGame: 100, skipPlies: 8, seed: 1 });
  // The first game: plies 10, 12, 15, 16, 17, 18 (9, 13, 14 capture, 11 checks).
  // The last repeats it: every position a duplicate.
  const first = all.lines.filter((l) => l.endsWith(';0.5'));
  check('six quiet positions from the first game', first.length === 6, `${first.length}`);
  check('the first after ply 10', first[0] === 'r1bqkb1r/ppp2ppp/5n2/n2Pp1N1/2B5/8/PPPP1PPP/RNBQK2R w KQkq - 1 6;0.5',
    first[0]);
  check('the last after ply 18', first[5] === 'r1bqkb1r/p4pp1/2p2n1p/n7/4p3/5N2/PPPPBPPP/RNBQK2R w KQkq - 0 10;0.5',
    first[5]);
  // The ending from a FEN: plies 2, 4, 5, 6 (1 promotes, 3 checks), no plies skipped.
  const ending = collect(Chess, [FIXTURE], { perGame: 100, skipPlies: 0, seed: 1 }).lines.filter((l) =>
    l.endsWith(';1.0'));
  check('four positions from the FEN start', ending.length === 4, `${ending.length}`);
  check('the first after ply 2', ending[0] === 'Q7/8/6k1/8/8/8/6K1/8 w - - 1 2;1.0', ending[0]);
  check('games counted', JSON.stringify(all.count) ===
    JSON.stringify({ games: 6, noResult: 1, fault: 2, unreadable: 0, used: 3, duplicates: 6 }),
    JSON.stringify(all.count));
  check('nothing of the games lost by a fault', !all.lines.some((l) => l.endsWith(';0.0')));

  const three = collect(Chess, [FIXTURE], { perGame: 3, skipPlies: 8, seed: 5 }).lines;
  const again = collect(Chess, [FIXTURE], { perGame: 3, skipPlies: 8, seed: 5 }).lines;
  check('at most three a game', three.filter((l) => l.endsWith(';0.5')).length === 3);
  check('the same seed, the same sample', JSON.stringify(three) === JSON.stringify(again));
  check('a sample is in game order', three.filter((l) => l.endsWith(';0.5')).every((l, i, a) =>
    i === 0 || first.indexOf(a[i - 1]) < first.indexOf(l)));
  const seeds = new Set();
  for (let seed = 1; seed <= 8; seed++)
    seeds.add(collect(Chess, [FIXTURE], { perGame: 3, skipPlies: 8, seed }).lines.join('|'));
  check('other seeds, other samples', seeds.size > 1);
  console.log(failed ? `${failed} failed` : 'all passed');
  return failed === 0;
}

function main() {
  if (process.argv.includes('--self-test')) process.exit(selfTest() ? 0 : 1);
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
  const texts = files.map((f) => fs.readFileSync(f, 'utf8'));
  const { lines, count } = collect(Chess, texts, opts, (m) => console.error(`positions: ${m}`));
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

module.exports = { splitGames, tags, endedNormally, candidates, sample, positionKey, collect };
