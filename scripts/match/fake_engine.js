#!/usr/bin/env node
// A tiny UCI engine for the runner's self-test: "good" plays the first legal
// move at once; the other modes misbehave on their first "go" in one way each
// (illegal, garbage, crash, hang, slow).  Prints a banner before "uciok" as
// vexa does.
'use strict';
const { Chess } = require('chess.js');
const mode = process.argv[2] || 'good';
let game = new Chess();
console.log('fake engine banner\nfake> ');
require('readline').createInterface({ input: process.stdin }).on('line', (line) => {
  const w = line.trim().split(/\s+/);
  if (w[0] === 'uci') console.log(`id name fake-${mode}\nuciok`);
  else if (w[0] === 'isready') console.log('readyok');
  else if (w[0] === 'quit') process.exit(0);
  else if (w[0] === 'position') {
    const k = w.indexOf('moves');
    game = w[1] === 'startpos' ? new Chess() : new Chess(w.slice(2, k < 0 ? undefined : k).join(' '));
    if (k >= 0) for (const m of w.slice(k + 1)) game.move({ from: m.slice(0, 2), to: m.slice(2, 4), promotion: m[4] });
  } else if (w[0] === 'go') {
    const mv = game.moves({ verbose: true })[0];
    const text = mv.from + mv.to + (mv.promotion || '');
    const wtime = Number(w[w.indexOf(game.turn() === 'w' ? 'wtime' : 'btime') + 1]);
    if (mode === 'good') console.log(`bestmove ${text}`);
    else if (mode === 'illegal') console.log('bestmove e2e5');
    else if (mode === 'garbage') console.log('bestmove zz');
    else if (mode === 'crash') process.exit(3);
    else if (mode === 'slow') setTimeout(() => console.log(`bestmove ${text}`), wtime + 300);
    // 'hang': says nothing, not even after "stop"
  }
});
