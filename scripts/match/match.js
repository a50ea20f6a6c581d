#!/usr/bin/env node
// Match runner: plays games between two engines (UCI or XBoard), several at
// once, with chess.js checking every move, and reports the score, the Elo
// difference with its interval, the faults and optionally an SPRT verdict.
// Run with --help for the options, --self-test for the cheap checks.
'use strict';

const { spawn } = require('child_process');
const fs = require('fs');
const path = require('path');

let Chess = null;
function loadChess() {
  try {
    ({ Chess } = require('chess.js'));
  } catch (e) {
    console.error('chess.js is missing: run `npm ci` in ' + __dirname);
    process.exit(2);
  }
}

const START_FEN = 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1';

// ---------------------------------------------------------------- statistics

const Z95 = 1.959963984540054;

function eloFromScore(s) {
  if (s <= 0) return -Infinity;
  if (s >= 1) return Infinity;
  return -400 * Math.log10(1 / s - 1);
}

function scoreFromElo(elo) {
  return 1 / (1 + Math.pow(10, -elo / 400));
}

// Mean and per-sample variance of outcomes given as [[value, count], ...].
function meanVar(buckets) {
  let n = 0, sum = 0;
  for (const [v, c] of buckets) { n += c; sum += v * c; }
  if (n === 0) return { n: 0, mean: 0, variance: 0 };
  const mean = sum / n;
  let sq = 0;
  for (const [v, c] of buckets) sq += c * (v - mean) * (v - mean);
  return { n, mean, variance: sq / n };
}

// Elo and its 95 % interval from per-game scores (trinomial: W, D, L).
function eloTrinomial(w, d, l) {
  const mv = meanVar([[1, w], [0.5, d], [0, l]]);
  return eloInterval(mv.mean, mv.variance, mv.n);
}

// The same from game pairs (one opening with colours swapped): the counts of
// pair scores 0, 0.5, 1, 1.5, 2, each pair scored as its mean per game.
function eloPentanomial(p) {
  const mv = meanVar([[0, p[0]], [0.25, p[1]], [0.5, p[2]], [0.75, p[3]], [1, p[4]]]);
  return eloInterval(mv.mean, mv.variance, mv.n);
}

function eloInterval(mean, variance, n) {
  if (n === 0) return { score: NaN, elo: NaN, lo: NaN, hi: NaN };
  const se = Math.sqrt(variance / n);
  return {
    score: mean,
    elo: eloFromScore(mean),
    lo: eloFromScore(mean - Z95 * se),
    hi: eloFromScore(mean + Z95 * se),
  };
}

// Log-likelihood ratio of H1 (elo1) against H0 (elo0) in the normal
// approximation: n (s1 - s0)(2 mean - s0 - s1) / (2 variance).
// When every game so far has the same score the variance is 0 and the ratio
// would be infinite after one game: the variance is then taken from the
// counts with half a game added to each outcome.
function llrFromBuckets(buckets, elo0, elo1) {
  const mv = meanVar(buckets);
  if (mv.n === 0) return 0;
  const variance = mv.variance > 0 ? mv.variance : meanVar(buckets.map(([v, c]) => [v, c + 0.5])).variance;
  const s0 = scoreFromElo(elo0), s1 = scoreFromElo(elo1);
  return mv.n * (s1 - s0) * (2 * mv.mean - s0 - s1) / (2 * variance);
}

function llrTrinomial(w, d, l, elo0, elo1) {
  return llrFromBuckets([[1, w], [0.5, d], [0, l]], elo0, elo1);
}

function llrPentanomial(p, elo0, elo1) {
  return llrFromBuckets([[0, p[0]], [0.25, p[1]], [0.5, p[2]], [0.75, p[3]], [1, p[4]]], elo0, elo1);
}

function sprtBounds(alpha, beta) {
  return { lower: Math.log(beta / (1 - alpha)), upper: Math.log((1 - beta) / alpha) };
}

function sprtVerdict(llr, bounds) {
  if (llr >= bounds.upper) return 'H1 accepted';
  if (llr <= bounds.lower) return 'H0 accepted';
  return 'continue';
}

// ---------------------------------------------------------------- openings

// One opening per line: a FEN (has a '/') or coordinate moves from the start.
// Blank lines and lines starting with '#' are skipped.  Returns
// [{ line, fen, moves }] or throws with the line number of the first bad one.
function parseOpenings(text) {
  const out = [];
  const lines = text.split(/\r?\n/);
  for (let i = 0; i < lines.length; i++) {
    const line = lines[i].trim();
    if (!line || line.startsWith('#')) continue;
    if (line.includes('/')) {
      let game;
      try { game = new Chess(line); } catch (e) { throw new Error(`openings line ${i + 1}: bad FEN: ${e.message}`); }
      if (game.isGameOver()) throw new Error(`openings line ${i + 1}: the game is already over`);
      out.push({ line: i + 1, fen: game.fen(), moves: [] });
    } else {
      const game = new Chess();
      const moves = line.split(/\s+/);
      for (const m of moves) {
        if (!applyCoordinate(game, m)) throw new Error(`openings line ${i + 1}: illegal or bad move ${m}`);
      }
      if (game.isGameOver()) throw new Error(`openings line ${i + 1}: the game is already over`);
      out.push({ line: i + 1, fen: START_FEN, moves });
    }
  }
  return out;
}

const COORD_RE = /^([a-h][1-8])([a-h][1-8])([qrbnQRBN]?)$/;

// Plays a coordinate move; returns the chess.js move or null.
function applyCoordinate(game, text) {
  const m = COORD_RE.exec(text);
  if (!m) return null;
  try {
    return game.move({ from: m[1], to: m[2], promotion: m[3] ? m[3].toLowerCase() : undefined });
  } catch (e) {
    return null;
  }
}

// A move from an engine: coordinates first, then SAN.  Returns
// { move } or { error: 'unparsable' | 'illegal' }.
function applyEngineMove(game, text, allowSan) {
  if (COORD_RE.test(text)) {
    const mv = applyCoordinate(game, text);
    return mv ? { move: mv } : { error: 'illegal' };
  }
  if (allowSan && /^([NBRQK]?[a-h]?[1-8]?x?[a-h][1-8](=?[NBRQnbrq])?|O-O(-O)?|0-0(-0)?)[+#]?[!?]*$/.test(text)) {
    try {
      return { move: game.move(text.replace(/0/g, 'O')) };
    } catch (e) {
      return { error: 'illegal' };
    }
  }
  return { error: 'unparsable' };
}

// ---------------------------------------------------------------- processes

class EngineError extends Error {
  constructor(kind, message) { super(message); this.kind = kind; }
}

// One engine process with a line reader.  Its standard error goes to the
// file errFile, if given, else nowhere.
class Proc {
  constructor(command, cwd, log, errFile) {
    this.lines = [];
    this.waiter = null;
    this.exited = false;
    this.log = log;
    const errFd = errFile ? fs.openSync(errFile, 'w') : 'ignore';
    this.child = spawn('sh', ['-c', 'exec ' + command], { cwd: cwd || undefined, stdio: ['pipe', 'pipe', errFd] });
    if (errFile) fs.closeSync(errFd);
    this.child.stdin.on('error', () => {});
    this.child.on('error', () => { this.exited = true; this.wake(); });
    let buf = '';
    this.child.stdout.on('data', (chunk) => {
      buf += chunk.toString('utf8');
      let k;
      while ((k = buf.search(/\r?\n/)) >= 0) {
        const line = buf.slice(0, k);
        buf = buf.slice(k + (buf[k] === '\r' ? 2 : 1));
        if (this.log) this.log('< ' + line);
        this.lines.push(line);
      }
      this.wake();
    });
    this.child.on('exit', () => { this.exited = true; this.wake(); });
  }

  wake() {
    if (this.waiter) { const w = this.waiter; this.waiter = null; w(); }
  }

  send(text) {
    if (this.log) this.log('> ' + text);
    if (!this.exited) this.child.stdin.write(text + '\n');
  }

  // Waits for the first line that pred accepts (lines before it are passed
  // to skip, if given); rejects with kind 'timeout' or 'crash'.
  async waitLine(pred, ms, skip) {
    const deadline = Date.now() + ms;
    for (;;) {
      while (this.lines.length) {
        const line = this.lines.shift();
        const r = pred(line);
        if (r) return r === true ? line : r;
        if (skip) skip(line);
      }
      if (this.exited) throw new EngineError('crash', 'engine exited');
      const left = deadline - Date.now();
      if (left <= 0) throw new EngineError('timeout', 'no answer in time');
      await new Promise((resolve) => {
        const t = setTimeout(() => { this.waiter = null; resolve(); }, left);
        this.waiter = () => { clearTimeout(t); resolve(); };
      });
    }
  }

  async quit(text) {
    if (!this.exited) this.send(text);
    if (!this.exited) {
      await new Promise((resolve) => {
        const t = setTimeout(resolve, 500);
        this.child.on('exit', () => { clearTimeout(t); resolve(); });
      });
    }
    if (!this.exited) this.child.kill('SIGKILL');
  }
}

// ---------------------------------------------------------------- UCI

const BESTMOVE_RE = /^bestmove(?:\s+(\S+))?(?:\s+ponder\s+(\S+))?/;

function pickBestmove(l) {
  const m = BESTMOVE_RE.exec(l.trim());
  return m ? { text: m[1] || '', ponder: m[2] || null } : false;
}

function goClock(clock) {
  return `wtime ${Math.max(1, Math.round(clock.w))} btime ${Math.max(1, Math.round(clock.b))}` +
    ` winc ${clock.inc} binc ${clock.inc}`;
}

function positionLine(startFen, moves) {
  const pos = startFen === START_FEN ? 'position startpos' : `position fen ${startFen}`;
  return moves.length ? `${pos} moves ${moves.join(' ')}` : pos;
}

// With pondering on, the engine is told "Ponder true"; after each of its
// moves that names a ponder move it searches the position after that move
// ("go ponder"), and when the opponent has moved it gets "ponderhit" if the
// guess was right, else "stop" (its answer is dropped) and a new "go".
class UciEngine {
  constructor(setup, opts) {
    this.setup = setup;
    this.opts = opts;
    this.name = setup.label;
    this.ponderLine = null;   // the moves of the position being pondered
  }

  async start() {
    this.proc = new Proc(this.setup.command, this.setup.cwd, this.opts.log, this.opts.errFile);
    this.proc.send('uci');
    // Lines before uciok (a banner, a prompt, id and option lines) are read
    // only for the engine's name.
    await this.proc.waitLine((l) => l.trim() === 'uciok', this.opts.initMs, (l) => {
      const m = /^id name (.+)$/.exec(l.trim());
      if (m) this.name = m[1];
    });
    if (this.setup.ponder) this.proc.send('setoption name Ponder value true');
    for (const o of this.setup.options) {
      const k = o.indexOf('=');
      if (k < 0) this.proc.send(`setoption name ${o}`);
      else this.proc.send(`setoption name ${o.slice(0, k)} value ${o.slice(k + 1)}`);
    }
    await this.sync();
  }

  async sync() {
    this.proc.send('isready');
    await this.proc.waitLine((l) => l.trim() === 'readyok', this.opts.initMs);
  }

  async newGame() {
    this.proc.send('ucinewgame');
    await this.sync();
  }

  // Starts a ponder search on the position after moves (which end with the
  // engine's own move and its ponder move).
  ponder(startFen, moves, clock) {
    this.proc.send(positionLine(startFen, moves));
    this.proc.send(`go ponder ${goClock(clock)}`);
    this.ponderLine = moves.join(' ');
  }

  // Ends a ponder search; returns true if it was a hit ("ponderhit" sent,
  // the search goes on), false after "stop" and its answer.
  async endPonder(moves, hangMs) {
    const line = this.ponderLine;
    this.ponderLine = null;
    // Nothing may come before "ponderhit" or "stop" but a ponder search's
    // info lines: "isready" first shows what came so far.
    let early = null;
    this.proc.send('isready');
    try {
      await this.proc.waitLine((l) => l.trim() === 'readyok', this.opts.initMs, (l) => { if (pickBestmove(l)) early = early || l; });
    } catch (e) {
      throw new EngineError(e.kind === 'timeout' ? 'hang' : e.kind, 'no readyok while pondering');
    }
    if (early) throw new EngineError('protocol', `answered while pondering: ${early.trim()}`);
    if (moves && moves.join(' ') === line) {
      this.proc.send('ponderhit');
      return true;
    }
    this.proc.send('stop');
    try { await this.proc.waitLine(pickBestmove, hangMs); } catch (e) {
      throw new EngineError(e.kind === 'timeout' ? 'hang' : e.kind, 'no move after stop');
    }
    return false;
  }

  // Asks for a move; returns { text, ponder, elapsed } or throws EngineError.
  async think(game, startFen, moves, clock, deadlineMs, hangMs) {
    const hit = this.ponderLine !== null && await this.endPonder(moves, hangMs);
    if (!hit) this.proc.send(positionLine(startFen, moves));
    const t0 = process.hrtime.bigint();
    if (!hit) this.proc.send(`go ${goClock(clock)}`);
    try {
      const r = await this.proc.waitLine(pickBestmove, deadlineMs);
      r.elapsed = Number(process.hrtime.bigint() - t0) / 1e6;
      return r;
    } catch (e) {
      if (e.kind !== 'timeout') throw e;
      this.proc.send('stop');
      try { await this.proc.waitLine(pickBestmove, hangMs); } catch (e2) { throw new EngineError('hang', 'no move after stop'); }
      throw new EngineError('time', 'flag fell');
    }
  }

  // A ponder search still running when the game ends is stopped, and must
  // answer like any other.
  async gameOver(result, reason, hangMs) {
    if (this.ponderLine !== null && this.proc && !this.proc.exited) await this.endPonder(null, hangMs);
  }

  async stop() { if (this.proc) await this.proc.quit('quit'); }
}

// ---------------------------------------------------------------- XBoard

class XboardEngine {
  constructor(setup, opts) {
    this.setup = setup;
    this.opts = opts;
    this.name = setup.label;
    this.features = {};
    this.pingId = 0;
  }

  async start() {
    this.proc = new Proc(this.setup.command, this.setup.cwd, this.opts.log, this.opts.errFile);
    this.proc.send('xboard');
    this.proc.send('protover 2');
    // Read feature lines until done=1; an engine that sends none at all is
    // taken as a v1 engine after two seconds.
    let sawFeature = false;
    let done = false;
    const readFeatures = (l) => {
      if (!/^feature\s/.test(l)) return;
      sawFeature = true;
      const re = /(\w+)=(?:"([^"]*)"|(\S+))/g;
      let m;
      while ((m = re.exec(l))) {
        const val = m[2] !== undefined ? m[2] : m[3];
        this.features[m[1]] = val;
        if (m[1] === 'done') { if (val === '1') done = true; }
        else this.proc.send(`accepted ${m[1]}`);
      }
    };
    const startT = Date.now();
    while (!done) {
      const wait = sawFeature ? this.opts.initMs : 2000;
      const left = startT + wait - Date.now();
      if (left <= 0) break;
      try {
        await this.proc.waitLine((l) => { readFeatures(l); return done; }, left);
      } catch (e) {
        if (e.kind !== 'timeout') throw e;
        if (!sawFeature || this.features.done !== '0') break;
        throw new EngineError('timeout', 'no feature done=1');
      }
    }
    if (this.features.myname) this.name = this.features.myname;
  }

  async sync() {
    if (this.features.ping !== '1') return;
    const id = ++this.pingId;
    this.proc.send(`ping ${id}`);
    await this.proc.waitLine((l) => l.trim() === `pong ${id}`, this.opts.initMs);
  }

  sendMove(m) {
    this.proc.send(this.features.usermove === '1' ? `usermove ${m}` : m);
  }

  async newGame(startFen, tc) {
    this.proc.send('new');
    this.proc.send('random');
    this.proc.send('force');
    this.proc.send(this.setup.ponder ? 'hard' : 'easy');
    this.proc.send('post');
    const base = tc.base / 1000;
    const mins = Math.floor(base / 60);
    const secs = Math.round((base - mins * 60) * 1000) / 1000;
    const baseText = secs ? `${mins}:${secs < 10 ? '0' : ''}${secs}` : `${mins}`;
    this.proc.send(`level 0 ${baseText} ${tc.inc / 1000}`);
    if (startFen !== START_FEN) {
      if (this.features.setboard !== '1') throw new EngineError('protocol', 'engine lacks setboard for a FEN opening');
      this.proc.send(`setboard ${startFen}`);
    }
    this.sent = 0;
    this.playing = false;
    await this.sync();
  }

  // Without pondering the engine is kept in force mode: the moves not yet
  // sent are sent, then time, otim and go, and after its move it is put back
  // into force mode.  With pondering ("hard") it is left to play its side
  // after its first go, free to think on the opponent's time: it gets time,
  // otim and then the opponent's move, which it answers.
  async think(game, startFen, moves, clock, deadlineMs, hangMs) {
    // An engine that asked for san=1 gets its opponent's moves in SAN.
    const sans = this.features.san === '1' ? game.history() : null;
    const sendMoves = () => {
      for (; this.sent < moves.length; this.sent++) this.sendMove(sans ? sans[this.sent] : moves[this.sent]);
    };
    if (!this.playing) sendMoves();
    const me = game.turn();
    const mine = me === 'w' ? clock.w : clock.b;
    const theirs = me === 'w' ? clock.b : clock.w;
    this.proc.send(`time ${Math.max(1, Math.round(mine / 10))}`);
    this.proc.send(`otim ${Math.max(1, Math.round(theirs / 10))}`);
    const t0 = process.hrtime.bigint();
    if (this.playing) sendMoves(); else this.proc.send('go');
    const pick = (l) => {
      const t = l.trim();
      let m = /^move\s+(\S+)/.exec(t);
      if (m) return { text: m[1] };
      if (/^resign\b/.test(t)) return { resign: true };
      if (/^Illegal move/i.test(t)) return { rejected: t };
      m = /^\d+\s*\.\s*\.\.\.\s*(\S+)$/.exec(t);
      if (m) return { text: m[1] };
      return false;
    };
    let r;
    try {
      r = await this.proc.waitLine(pick, deadlineMs);
    } catch (e) {
      if (e.kind !== 'timeout') throw e;
      this.proc.send('?');
      try { await this.proc.waitLine(pick, hangMs); } catch (e2) { throw new EngineError('hang', 'no move after ?'); }
      throw new EngineError('time', 'flag fell');
    }
    r.elapsed = Number(process.hrtime.bigint() - t0) / 1e6;
    this.playing = this.setup.ponder && !r.rejected && !r.resign;
    if (!this.playing) this.proc.send('force');
    if (r.rejected) throw new EngineError('protocol', `engine rejected a move: ${r.rejected}`);
    if (r.text) this.sent = moves.length + 1;
    return r;
  }

  async gameOver(result, reason) {
    if (this.proc && !this.proc.exited) this.proc.send(`result ${result} {${reason}}`);
  }

  async stop() { if (this.proc) await this.proc.quit('quit'); }
}

// ---------------------------------------------------------------- one game

function makeEngine(setup, opts) {
  return setup.protocol === 'uci' ? new UciEngine(setup, opts) : new XboardEngine(setup, opts);
}

// Plays one game.  white/black are 1 or 2 (which engine).  Returns
// { result: '1-0'|'0-1'|'1/2-1/2', reason, plies, fault: {side, kind}|null, pgn }.
async function playGame(opts, number, opening, whiteIdx) {
  const setups = { 1: opts.engine1, 2: opts.engine2 };
  const blackIdx = 3 - whiteIdx;
  const logLines = [];
  const errFile = (idx) => opts.logDir ? path.join(opts.logDir, `game-${number}-${idx}.err`) : null;
  const gameOpts = (idx) => ({ initMs: opts.initMs, log: opts.logDir ? (l) => logLines.push(`${idx}${l}`) : null,
    errFile: errFile(idx) });
  const eng = { 1: makeEngine(setups[1], gameOpts(1)), 2: makeEngine(setups[2], gameOpts(2)) };
  const game = new Chess(opening.fen);
  const moves = [];
  let result = null, reason = null, fault = null;
  const loss = (idx, why, kind) => {
    const colour = idx === whiteIdx ? 'w' : 'b';
    result = colour === 'w' ? '0-1' : '1-0';
    reason = why;
    if (kind) fault = { engine: idx, kind };
  };
  // Engine setup failures count as faults of that engine.
  for (const idx of [1, 2]) {
    try { await eng[idx].start(); } catch (e) { loss(idx, `engine ${idx} failed to start (${e.kind})`, e.kind === 'timeout' ? 'hang' : e.kind); break; }
  }
  if (eng[1].name === eng[2].name) { eng[1].name += ' (1)'; eng[2].name += ' (2)'; }
  const tc = { base: opts.tc.base, inc: opts.tc.inc };
  if (!result) {
    for (const idx of [1, 2]) {
      try {
        await eng[idx].newGame(opening.fen, tc);
      } catch (e) {
        loss(idx, `engine ${idx} failed to start a game (${e.kind})`, e.kind === 'timeout' ? 'hang' : e.kind);
        break;
      }
    }
  }
  for (const m of opening.moves) { applyCoordinate(game, m); moves.push(m); }
  const clock = { w: tc.base, b: tc.base, inc: tc.inc };
  const over = () => game.isGameOver() || (opts.maxPlies && moves.length >= opts.maxPlies);
  while (!result) {
    if (game.isCheckmate()) { result = game.turn() === 'w' ? '0-1' : '1-0'; reason = 'checkmate'; break; }
    if (game.isStalemate()) { result = '1/2-1/2'; reason = 'stalemate'; break; }
    if (game.isInsufficientMaterial()) { result = '1/2-1/2'; reason = 'insufficient material'; break; }
    if (game.isThreefoldRepetition()) { result = '1/2-1/2'; reason = 'threefold repetition'; break; }
    if (game.isDrawByFiftyMoves()) { result = '1/2-1/2'; reason = 'fifty-move rule'; break; }
    if (opts.maxPlies && moves.length >= opts.maxPlies) { result = '1/2-1/2'; reason = 'adjudicated: ply limit'; break; }
    const side = game.turn();
    const idx = side === 'w' ? whiteIdx : blackIdx;
    const left = side === 'w' ? clock.w : clock.b;
    let r;
    try {
      r = await eng[idx].think(game, opening.fen, moves, clock, left + opts.marginMs, opts.hangMs);
    } catch (e) {
      const why = { time: `loses on time (${Math.round(left)} ms left)`, hang: 'hangs', crash: 'crashed',
        protocol: 'protocol error' }[e.kind] || e.kind;
      loss(idx, `${eng[idx].name} ${why}`, e.kind === 'timeout' ? 'hang' : e.kind);
      break;
    }
    if (r.resign) { loss(idx, `${eng[idx].name} resigns`, null); break; }
    const spent = left - r.elapsed;
    if (spent < -opts.marginMs) {
      loss(idx, `${eng[idx].name} loses on time (${Math.round(r.elapsed)} ms used, ${Math.round(left)} ms left)`, 'time');
      break;
    }
    const applied = applyEngineMove(game, r.text, setups[idx].protocol === 'xboard');
    if (applied.error) {
      loss(idx, `${eng[idx].name} ${applied.error} move ${JSON.stringify(r.text)}`, applied.error);
      break;
    }
    const mv = applied.move;
    moves.push(mv.from + mv.to + (mv.promotion || ''));
    if (side === 'w') clock.w = spent + tc.inc; else clock.b = spent + tc.inc;
    // A UCI engine that may ponder searches the position after its ponder
    // move, which must be legal ("(none)" and "0000" name no move).
    if (setups[idx].ponder && setups[idx].protocol === 'uci' && r.ponder && !/^(\(none\)|0000)$/.test(r.ponder) &&
        !over()) {
      const guess = applyEngineMove(new Chess(game.fen()), r.ponder, false);
      if (guess.error) { loss(idx, `${eng[idx].name} ${guess.error} ponder move ${JSON.stringify(r.ponder)}`, guess.error); break; }
      eng[idx].ponder(opening.fen, [...moves, guess.move.from + guess.move.to + (guess.move.promotion || '')], clock);
    }
  }
  // A fault while the game is wound up (a ponder search that does not stop)
  // is a loss like any other.
  for (const idx of [1, 2]) {
    try {
      await eng[idx].gameOver(result, reason, opts.hangMs);
    } catch (e) {
      if (!fault && e instanceof EngineError) loss(idx, `${eng[idx].name} ${e.kind} after the game ended (${e.message})`, e.kind);
    }
  }
  await Promise.all([eng[1].stop(), eng[2].stop()]);
  if (opts.logDir) {
    fs.writeFileSync(path.join(opts.logDir, `game-${number}.log`), logLines.join('\n') + '\n');
    for (const idx of [1, 2]) if (fs.existsSync(errFile(idx)) && fs.statSync(errFile(idx)).size === 0) fs.unlinkSync(errFile(idx));
  }
  return {
    number, whiteIdx, white: eng[whiteIdx].name, black: eng[blackIdx].name,
    result, reason, plies: moves.length, fault, opening, moves,
  };
}

// A tag value as PGN writes it: backslashes and double quotes escaped.
function tagValue(text) {
  return String(text).replace(/\\/g, '\\\\').replace(/"/g, '\\"');
}

function gamePgn(g, opts) {
  const game = new Chess(g.opening.fen);
  for (const m of g.moves) applyCoordinate(game, m);
  game.setHeader('Event', 'vexa match');
  game.setHeader('Site', 'local');
  game.setHeader('Date', new Date().toISOString().slice(0, 10).replace(/-/g, '.'));
  game.setHeader('Round', String(g.number));
  game.setHeader('White', tagValue(g.white));
  game.setHeader('Black', tagValue(g.black));
  game.setHeader('Result', g.result);
  game.setHeader('TimeControl', `${opts.tc.base / 1000}+${opts.tc.inc / 1000}`);
  game.setHeader('Termination', tagValue(g.reason));
  let text = game.pgn();
  // chess.js leaves the result of an unfinished game as '*' in the movetext.
  text = text.replace(/\s*\*?\s*$/, '');
  if (!text.endsWith(g.result)) text += ' ' + g.result;
  return text + '\n\n';
}

// ---------------------------------------------------------------- the match

function parseEngine(text, label) {
  const m = /^(uci|xboard):(.+)$/.exec(text || '');
  if (!m) throw new Error(`${label}: expected uci:COMMAND or xboard:COMMAND`);
  const first = m[2].trim().split(/\s+/)[0];
  return { protocol: m[1], command: m[2].trim(), label: path.basename(first), options: [], cwd: null };
}

function parseTc(text) {
  const m = /^(\d+(?:\.\d+)?)(?:\+(\d+(?:\.\d+)?))?$/.exec(text);
  if (!m) throw new Error('--tc: expected SECONDS[+INCREMENT]');
  return { base: Math.round(parseFloat(m[1]) * 1000), inc: Math.round(parseFloat(m[2] || '0') * 1000) };
}

const HELP = `usage: node match.js --engine1 PROTO:CMD --engine2 PROTO:CMD [options]
  --engine1/--engine2 P:CMD  P is uci or xboard; CMD is run through sh
  --option1/--option2 N=V    UCI option for that engine (repeatable)
  --ponder1/--ponder2        let that engine ponder (UCI: Ponder and go ponder; XBoard: hard)
  --cwd1/--cwd2 DIR          working folder of that engine
  --games N                  games in all (default 10)
  --concurrency N            games at once (default 1)
  --tc S[+I]                 seconds per game plus increment (default 5+0.1)
  --margin-ms MS             overrun allowed before a time loss (default 100)
  --hang-ms MS               wait after the flag for a move before calling it a hang (default 2000)
  --init-ms MS               wait for uciok/readyok/features/pong (default 10000)
  --openings FILE            openings, FEN or coordinate moves (default openings.txt here)
  --sprt E0,E1[,ALPHA,BETA]  sequential test, stops when a bound is crossed (default alpha=beta=0.05)
  --max-plies N              adjudicate a draw after N plies (off by default)
  --pgn FILE                 write every game as PGN
  --log-dir DIR              write every game's engine traffic (game-N.log) and each
                             engine's standard error (game-N-E.err, kept if not empty)
  --self-test                check the statistics and the openings file`;

function parseArgs(argv) {
  const opts = {
    games: 10, concurrency: 1, tc: parseTc('5+0.1'), marginMs: 100, hangMs: 2000, initMs: 10000,
    openings: path.join(__dirname, 'openings.txt'), sprt: null, maxPlies: 0, pgn: null, logDir: null,
  };
  const raw = { option1: [], option2: [] };
  for (let i = 0; i < argv.length; i++) {
    const a = argv[i];
    const val = () => { if (i + 1 >= argv.length) throw new Error(`${a} needs a value`); return argv[++i]; };
    switch (a) {
      case '--engine1': raw.engine1 = val(); break;
      case '--engine2': raw.engine2 = val(); break;
      case '--option1': raw.option1.push(val()); break;
      case '--option2': raw.option2.push(val()); break;
      case '--cwd1': raw.cwd1 = val(); break;
      case '--ponder1': raw.ponder1 = true; break;
      case '--ponder2': raw.ponder2 = true; break;
      case '--cwd2': raw.cwd2 = val(); break;
      case '--games': opts.games = parseInt(val(), 10); break;
      case '--concurrency': opts.concurrency = parseInt(val(), 10); break;
      case '--tc': opts.tc = parseTc(val()); break;
      case '--margin-ms': opts.marginMs = parseInt(val(), 10); break;
      case '--hang-ms': opts.hangMs = parseInt(val(), 10); break;
      case '--init-ms': opts.initMs = parseInt(val(), 10); break;
      case '--openings': opts.openings = val(); break;
      case '--max-plies': opts.maxPlies = parseInt(val(), 10); break;
      case '--pgn': opts.pgn = val(); break;
      case '--log-dir': opts.logDir = val(); break;
      case '--sprt': {
        const p = val().split(',').map(Number);
        if (p.length < 2 || p.some((x) => !Number.isFinite(x))) throw new Error('--sprt: expected ELO0,ELO1[,ALPHA,BETA]');
        opts.sprt = { elo0: p[0], elo1: p[1], alpha: p[2] || 0.05, beta: p[3] || 0.05 };
        break;
      }
      case '--self-test': opts.selfTest = true; break;
      case '--help': case '-h': opts.help = true; break;
      default: throw new Error(`unknown argument ${a}`);
    }
  }
  if (opts.help || opts.selfTest) return opts;
  if (!raw.engine1 || !raw.engine2) throw new Error('--engine1 and --engine2 are needed');
  opts.engine1 = parseEngine(raw.engine1, '--engine1');
  opts.engine2 = parseEngine(raw.engine2, '--engine2');
  opts.engine1.options = raw.option1;
  opts.engine2.options = raw.option2;
  opts.engine1.cwd = raw.cwd1 || null;
  opts.engine1.ponder = !!raw.ponder1;
  opts.engine2.ponder = !!raw.ponder2;
  opts.engine2.cwd = raw.cwd2 || null;
  if (!(opts.games > 0) || !(opts.concurrency > 0)) throw new Error('--games and --concurrency must be positive');
  return opts;
}

function fmtElo(x) {
  if (!Number.isFinite(x)) return x > 0 ? '+inf' : '-inf';
  return (x >= 0 ? '+' : '') + x.toFixed(1);
}

// Tallies from engine 1's view.
class Tally {
  constructor() {
    this.w = 0; this.d = 0; this.l = 0;
    this.faults = {};
    this.pairs = new Map();      // opening pair index -> scores so far
    this.penta = [0, 0, 0, 0, 0];
  }
  add(g) {
    const s = g.result === '1/2-1/2' ? 0.5 : ((g.result === '1-0') === (g.whiteIdx === 1) ? 1 : 0);
    if (s === 1) this.w++; else if (s === 0) this.l++; else this.d++;
    if (g.fault) {
      const key = `engine${g.fault.engine} ${g.fault.kind}`;
      this.faults[key] = (this.faults[key] || 0) + 1;
    }
    const pair = Math.floor((g.number - 1) / 2);
    const got = this.pairs.get(pair) || [];
    got.push(s);
    if (got.length === 2) { this.penta[Math.round((got[0] + got[1]) * 2)]++; this.pairs.delete(pair); }
    else this.pairs.set(pair, got);
  }
}

function report(t, opts, e1, e2) {
  const n = t.w + t.d + t.l;
  const tri = eloTrinomial(t.w, t.d, t.l);
  const out = [];
  out.push(`Score of ${e1} vs ${e2}: ${t.w}-${t.d}-${t.l} (W-D-L) in ${n} games, ${(100 * tri.score).toFixed(1)} %`);
  out.push(`Elo (per game): ${fmtElo(tri.elo)}, 95 % interval [${fmtElo(tri.lo)}, ${fmtElo(tri.hi)}]`);
  const np = t.penta.reduce((a, b) => a + b, 0);
  if (np > 0) {
    const pen = eloPentanomial(t.penta);
    out.push(`Elo (game pairs, ${np} pairs ${t.penta.join('/')} for pair scores 0/0.5/1/1.5/2): ` +
      `${fmtElo(pen.elo)}, 95 % interval [${fmtElo(pen.lo)}, ${fmtElo(pen.hi)}]`);
  }
  const fk = Object.keys(t.faults).sort();
  out.push('Faults: ' + (fk.length ? fk.map((k) => `${k} ${t.faults[k]}`).join(', ') : 'none') +
    `  (engine1 = ${e1}, engine2 = ${e2})`);
  if (opts.sprt) {
    const s = opts.sprt;
    const b = sprtBounds(s.alpha, s.beta);
    const llr = llrTrinomial(t.w, t.d, t.l, s.elo0, s.elo1);
    out.push(`SPRT elo0=${s.elo0} elo1=${s.elo1} alpha=${s.alpha} beta=${s.beta}: LLR ${llr.toFixed(3)} ` +
      `[${b.lower.toFixed(3)}, ${b.upper.toFixed(3)}] -> ${sprtVerdict(llr, b)}`);
  }
  return out.join('\n');
}

async function runMatch(opts) {
  const openings = parseOpenings(fs.readFileSync(opts.openings, 'utf8'));
  if (!openings.length) throw new Error('no openings');
  if (opts.logDir) fs.mkdirSync(opts.logDir, { recursive: true });
  if (opts.pgn) fs.writeFileSync(opts.pgn, '');
  const tally = new Tally();
  let next = 0;
  let stop = false;
  let names = { 1: opts.engine1.label, 2: opts.engine2.label };
  const worker = async () => {
    while (!stop && next < opts.games) {
      const i = next++;
      const opening = openings[Math.floor(i / 2) % openings.length];
      const whiteIdx = i % 2 === 0 ? 1 : 2;
      const g = await playGame(opts, i + 1, opening, whiteIdx);
      names = { [whiteIdx]: g.white, [3 - whiteIdx]: g.black };
      tally.add(g);
      console.log(`Game ${g.number}: ${g.white} - ${g.black} ${g.result} (${g.reason}) ${g.plies} plies, opening line ${opening.line}`);
      if (opts.pgn) fs.appendFileSync(opts.pgn, gamePgn(g, opts));
      if (opts.sprt) {
        const b = sprtBounds(opts.sprt.alpha, opts.sprt.beta);
        const v = sprtVerdict(llrTrinomial(tally.w, tally.d, tally.l, opts.sprt.elo0, opts.sprt.elo1), b);
        if (v !== 'continue' && !stop) { stop = true; console.log(`SPRT bound crossed (${v}): no new games are started`); }
      }
    }
  };
  const workers = [];
  for (let k = 0; k < Math.min(opts.concurrency, opts.games); k++) workers.push(worker());
  await Promise.all(workers);
  console.log(report(tally, opts, names[1], names[2]));
}

// ---------------------------------------------------------------- self-test

function selfTest() {
  let passed = 0, failed = 0;
  const check = (what, ok, detail) => {
    if (ok) passed++; else { failed++; console.log(`FAIL ${what}${detail ? ': ' + detail : ''}`); }
  };
  const near = (what, got, want, tol) => check(what, Math.abs(got - want) <= tol, `got ${got}, want ${want}`);

  near('50 % is 0 Elo', eloFromScore(0.5), 0, 1e-12);
  near('75 % is +190.85 Elo', eloFromScore(0.75), 190.848501887865, 1e-6);
  near('25 % is -190.85 Elo', eloFromScore(0.25), -190.848501887865, 1e-6);
  near('+100 Elo is 64.01 %', scoreFromElo(100), 0.6400649998028851, 1e-9);

  // 60-20-20: mean 0.7, variance (60*0.09 + 20*0.04 + 20*0.49)/100 = 0.16,
  // se = 0.04, interval 0.7 -+ 0.0783986: Elo 147.19 [86.23, 218.25].
  const tri = eloTrinomial(60, 20, 20);
  near('60-20-20 Elo', tri.elo, 147.1907, 1e-3);
  near('60-20-20 low bound', tri.lo, 86.2250, 1e-3);
  near('60-20-20 high bound', tri.hi, 218.2518, 1e-3);

  // Pairs 0/0.5/1/1.5/2 = 5/10/20/10/5: mean 0.5, Elo 0, and the interval is
  // symmetric: variance (10*0.25 + 20*0.0625)/50 = 0.075, se = 0.03873,
  // 0.5 + 1.96 se = 0.575911: +53.16 Elo.
  const pen = eloPentanomial([5, 10, 20, 10, 5]);
  near('pentanomial centre', pen.elo, 0, 1e-9);
  near('pentanomial high bound', pen.hi, 53.1580, 1e-3);
  near('pentanomial symmetric', pen.lo, -53.1580, 1e-3);

  // LLR of 60-20-20 for H0 0 Elo, H1 10 Elo: s0 = 0.5, s1 = 0.514387,
  // 100 * 0.014387 * (1.4 - 1.014387) / (2 * 0.16) = 1.733713.
  near('LLR 60-20-20 (0, 10)', llrTrinomial(60, 20, 20, 0, 10), 1.733713, 1e-5);
  // A dead even result favours H0: 30-40-30, variance 0.15:
  // 100 * 0.014387 * (1 - 1.014387) / 0.3 = -0.068997.
  near('LLR 30-40-30 (0, 10)', llrTrinomial(30, 40, 30, 0, 10), -0.068997, 1e-5);
  // 0-0-40: variance from 0.5-0.5-40.5, mean' 0.75/41.5 = 0.0180723,
  // variance 0.0147336; s1 for 50 Elo 0.5714631:
  // 40 * 0.0714631 * (0 - 1.0714631) / (2 * 0.0147336) = -103.9392.
  near('LLR 0-0-40 (0, 50)', llrTrinomial(0, 0, 40, 0, 50), -103.9392, 1e-3);
  const b = sprtBounds(0.05, 0.05);
  near('SPRT upper bound', b.upper, 2.944439, 1e-6);
  near('SPRT lower bound', b.lower, -2.944439, 1e-6);
  check('SPRT verdicts', sprtVerdict(3, b) === 'H1 accepted' && sprtVerdict(-3, b) === 'H0 accepted' &&
    sprtVerdict(1.73, b) === 'continue');

  // The move reader: coordinates, SAN, and the two faults.
  const g = new Chess();
  check('PGN tag escapes', tagValue('says "0000" \\ here') === 'says \\"0000\\" \\\\ here');
  check('coordinate move', applyEngineMove(g, 'e2e4', false).move?.san === 'e4');
  check('SAN move', applyEngineMove(g, 'Nf6', true).move?.san === 'Nf6');
  check('SAN refused over UCI', applyEngineMove(g, 'Nc3', false).error === 'unparsable');
  check('illegal move', applyEngineMove(g, 'e1e3', false).error === 'illegal');
  check('garbage', applyEngineMove(g, 'hello', true).error === 'unparsable');
  check('promotion letter', applyEngineMove(new Chess('8/P7/8/8/8/8/8/k6K w - - 0 1'), 'a7a8n', false).move?.promotion === 'n');

  // The openings file: every line legal, 50 of them, 4 to 8 plies, no two alike.
  let ops = [];
  try { ops = parseOpenings(fs.readFileSync(path.join(__dirname, 'openings.txt'), 'utf8')); }
  catch (e) { check('openings.txt parses', false, e.message); }
  check('openings.txt has 50 openings', ops.length === 50, `has ${ops.length}`);
  check('openings are 4-8 plies', ops.every((o) => o.moves.length >= 4 && o.moves.length <= 8),
    ops.filter((o) => o.moves.length < 4 || o.moves.length > 8).map((o) => 'line ' + o.line).join(' '));
  const keys = ops.map((o) => o.moves.join(' '));
  check('openings are distinct', new Set(keys).size === keys.length);
  let bad = null;
  try { parseOpenings('e2e4 e7e5\ne2e4 e2e5\n'); } catch (e) { bad = e.message; }
  check('an illegal opening line is refused with its number', /line 2/.test(bad || ''), bad);

  return { check, done: () => { console.log(`self-test: ${passed} passed, ${failed} failed`); return failed === 0; } };
}

// Games against the fake engine of fake_engine.js: each fault ends the game
// as a loss of the side that made it, with the fault's kind.
async function selfTestGames(check) {
  const fake = (mode, ponder) => ({ protocol: mode === 'xboard' ? 'xboard' : 'uci',
    command: `node ${path.join(__dirname, 'fake_engine.js')} ${mode}`, label: mode, options: [], cwd: null, ponder: !!ponder });
  const logDir = fs.mkdtempSync(path.join(require('os').tmpdir(), 'match-self-test-'));
  const opts = { tc: { base: 300, inc: 0 }, marginMs: 100, hangMs: 300, initMs: 5000, maxPlies: 0, logDir };
  const opening = { line: 0, fen: START_FEN, moves: ['e2e4', 'e7e5'] };
  // [mode, pondering, fault, plies at the end]: a bad bestmove during a
  // ponder search shows when the opponent has moved.
  const cases = [['illegal', false, 'illegal', 2], ['garbage', false, 'unparsable', 2], ['crash', false, 'crash', 2],
    ['hang', false, 'hang', 2], ['slow', false, 'time', 2], ['early', true, 'protocol', 4]];
  const games = await Promise.all(cases.map(([mode, ponder], k) =>
    playGame({ ...opts, engine1: fake(mode, ponder), engine2: fake('good') }, k + 1, opening, 1)));
  cases.forEach(([mode, ponder, kind, plies], k) => {
    const g = games[k];
    check(`${mode} engine loses with a ${kind} fault`, g.result === '0-1' && g.fault && g.fault.engine === 1 &&
      g.fault.kind === kind && g.plies === plies, JSON.stringify({ result: g.result, reason: g.reason, fault: g.fault }));
  });
  const errFile = path.join(logDir, 'game-1-1.err');
  check('each engine\'s standard error is kept', fs.existsSync(errFile) &&
    /fake engine illegal on standard error/.test(fs.readFileSync(errFile, 'utf8')));
  // Whole games to their end by the rules: two good engines, then the first
  // pondering with right guesses (ponderhit), wrong ones (stop and a new go),
  // and over XBoard (left out of force mode after "hard").
  const full = [['good', false, 'go'], ['good', true, '1> ponderhit'], ['miss', true, '1> stop'], ['xboard', true, '1< move']];
  const ends = await Promise.all(full.map(([mode, ponder], k) => playGame({ ...opts, tc: { base: 5000, inc: 0 },
    engine1: fake(mode, ponder), engine2: fake('good') }, 100 + k, opening, 2)));
  full.forEach(([mode, ponder, traffic], k) => {
    const g = ends[k];
    const log = fs.readFileSync(path.join(logDir, `game-${100 + k}.log`), 'utf8');
    check(`${mode} engine${ponder ? ' pondering' : ''} finishes a game by the rules`, !g.fault && g.plies > 4 &&
      /checkmate|stalemate|repetition|fifty|insufficient/.test(g.reason) && log.includes(traffic),
      JSON.stringify({ reason: g.reason, fault: g.fault, plies: g.plies }));
  });
  fs.rmSync(logDir, { recursive: true, force: true });
}

// ---------------------------------------------------------------- main

async function main() {
  let opts;
  try { opts = parseArgs(process.argv.slice(2)); } catch (e) { console.error(e.message); console.error(HELP); process.exit(2); }
  if (opts.help) { console.log(HELP); return; }
  loadChess();
  if (opts.selfTest) {
    const t = selfTest();
    await selfTestGames(t.check);
    process.exit(t.done() ? 0 : 1);
  }
  try { await runMatch(opts); } catch (e) { console.error(e.message); process.exit(2); }
}

if (require.main === module) main();

module.exports = { eloFromScore, scoreFromElo, eloTrinomial, eloPentanomial, llrTrinomial, llrPentanomial, sprtBounds, sprtVerdict, parseOpenings };
