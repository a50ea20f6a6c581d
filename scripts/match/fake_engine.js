#!/usr/bin/env node
// A tiny engine for the runner's self-test.  Over UCI, "good" plays the first
// legal move at once and names the first legal reply as its ponder move; the
// other modes misbehave in one way each (illegal, garbage, crash, hang and
// slow on their first "go", early: answers a "go ponder" at once) or guess
// wrong (miss: names the last legal reply).  It checks the runner's side of
// pondering: "go ponder" only after "Ponder true", and while pondering
// nothing but "ponderhit", "stop", "isready" or "quit"; else it exits with
// status 4.  "xboard" speaks XBoard, plays the first legal move and, after
// "hard", exits with status 4 if it is put into force mode in mid-game.
// Prints a banner before "uciok" as vexa does, and a line on standard error.
'use strict';
const { Chess } = require('chess.js');
const mode = process.argv[2] || 'good';
let game = new Chess();
let ponderAllowed = false, pondering = false;
const coord = (mv) => mv.from + mv.to + (mv.promotion || '');
const play = (m) => game.move({ from: m.slice(0, 2), to: m.slice(2, 4), promotion: m[4] });
const fail = () => process.exit(4);
console.error(`fake engine ${mode} on standard error`);
if (mode !== 'xboard') console.log('fake engine banner\nfake> ');

// The answer in the current position, with a ponder move if there is one.
function answer() {
  const mv = game.moves({ verbose: true })[0];
  const after = new Chess(game.fen());
  after.move(mv);
  const replies = after.moves({ verbose: true });
  const guess = replies.length ? replies[mode === 'miss' ? replies.length - 1 : 0] : null;
  return `bestmove ${coord(mv)}${guess ? ' ponder ' + coord(guess) : ''}`;
}

function uci(w) {
  if (pondering && !['ponderhit', 'stop', 'isready', 'quit'].includes(w[0])) fail();
  if (w[0] === 'uci') console.log(`id name fake-${mode}\nuciok`);
  else if (w[0] === 'isready') console.log('readyok');
  else if (w[0] === 'quit') process.exit(0);
  else if (w[0] === 'setoption' && w[2] === 'Ponder') ponderAllowed = w[4] === 'true';
  else if (w[0] === 'ponderhit' || (w[0] === 'stop' && pondering)) {
    if (!pondering) fail();
    pondering = false;
    console.log(answer());
  } else if (w[0] === 'position') {
    const k = w.indexOf('moves');
    game = w[1] === 'startpos' ? new Chess() : new Chess(w.slice(2, k < 0 ? undefined : k).join(' '));
    if (k >= 0) for (const m of w.slice(k + 1)) play(m);
  } else if (w[0] === 'go' && w[1] === 'ponder') {
    if (!ponderAllowed) fail();
    if (mode === 'early') console.log(answer());
    else pondering = true;
  } else if (w[0] === 'go') {
    const text = answer();
    const wtime = Number(w[w.indexOf(game.turn() === 'w' ? 'wtime' : 'btime') + 1]);
    if (mode === 'good' || mode === 'miss' || mode === 'early') console.log(text);
    else if (mode === 'illegal') console.log('bestmove e2e5');
    else if (mode === 'garbage') console.log('bestmove zz');
    else if (mode === 'crash') process.exit(3);
    else if (mode === 'slow') setTimeout(() => console.log(text), wtime + 300);
    // 'hang': says nothing, not even after "stop"
  }
}

let force = true, hard = false, moved = false;
function xboard(w) {
  const move = () => { const t = coord(game.moves({ verbose: true })[0]); play(t); moved = true; console.log(`move ${t}`); };
  if (w[0] === 'protover') console.log('feature usermove=1 setboard=1 ping=1 myname="fake-xboard" done=1');
  else if (w[0] === 'quit') process.exit(0);
  else if (w[0] === 'ping') console.log(`pong ${w[1]}`);
  else if (w[0] === 'new') { game = new Chess(); force = false; hard = false; moved = false; }
  else if (w[0] === 'hard') hard = true;
  else if (w[0] === 'easy') hard = false;
  else if (w[0] === 'setboard') game = new Chess(w.slice(1).join(' '));
  else if (w[0] === 'force') { if (hard && moved) fail(); force = true; }
  else if (w[0] === 'result') force = true;
  else if (w[0] === 'go') { force = false; move(); }
  else if (w[0] === 'usermove') { play(w[1]); if (!force && !game.isGameOver()) move(); }
}

require('readline').createInterface({ input: process.stdin }).on('line', (line) => {
  const w = line.trim().split(/\s+/);
  if (mode === 'xboard') xboard(w); else uci(w);
});
