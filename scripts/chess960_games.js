#!/usr/bin/env node
// Chess960 games between two UCI engines, every position of every game
// checked by both engines' move generators: before each move both answer
// "go perft DEPTH" for the position, and the two lists (each root move,
// written the Chess960 way, with its count) must be the same.  The start
// positions are numbered 0..959 in the usual way (see start_position).
//
//   node scripts/chess960_games.js [--engine1 CMD] [--engine2 CMD]
//        [--games N] [--first INDEX] [--movetime MS] [--perft DEPTH]
//        [--max-plies N] [--concurrency N]
//
// Defaults: engine1 build/vexa (its modern search, UCI's default), engine2
// /usr/games/stockfish, 10 games from start position 0 up (each position
// twice, colours exchanged), 100 ms a move, perft 2, 200 plies.  Prints
// one line per game and the count of positions checked; exits 1 at the
// first disagreement, with the position and both lists.
'use strict';
const { spawn } = require('child_process');
const path = require('path');

const args = process.argv.slice(2);
function option(name, fallback)
{
    const i = args.indexOf(name);
    return i >= 0 && i + 1 < args.length ? args[i + 1] : fallback;
}
const ENGINE1 = option('--engine1', path.join(__dirname, '..', 'build', 'vexa'));
const ENGINE2 = option('--engine2', '/usr/games/stockfish');
const GAMES = Number(option('--games', 10));
const FIRST = Number(option('--first', 0));
const MOVETIME = Number(option('--movetime', 100));
const PERFT = Number(option('--perft', 2));
const MAX_PLIES = Number(option('--max-plies', 200));
const CONCURRENCY = Number(option('--concurrency', 2));

// The back rank of start position n: the bishops by n mod 4 and the next
// quotient, the queen by the next mod 6, the knights by the remaining 0..9
// over the five squares left, then rook, king, rook on the last three.
function start_position(n)
{
    const rank = Array(8).fill(null);
    let q = n;
    rank[2 * (q % 4) + 1] = 'B';
    q = Math.floor(q / 4);
    rank[2 * (q % 4)] = 'B';
    q = Math.floor(q / 4);
    const free = () => rank.map((p, i) => (p ? -1 : i)).filter(i => i >= 0);
    rank[free()[q % 6]] = 'Q';
    q = Math.floor(q / 6);
    const knights = [[0, 1], [0, 2], [0, 3], [0, 4], [1, 2], [1, 3], [1, 4], [2, 3], [2, 4], [3, 4]][q];
    const left = free();
    rank[left[knights[0]]] = 'N';
    rank[left[knights[1]]] = 'N';
    const last = free();
    rank[last[0]] = 'R';
    rank[last[1]] = 'K';
    rank[last[2]] = 'R';
    const white = rank.join('');
    return `${white.toLowerCase()}/pppppppp/8/8/8/8/PPPPPPPP/${white} w KQkq - 0 1`;
}

// One UCI engine: lines in, a promise for the line that ends an answer.
function start_engine(command)
{
    const child = spawn('sh', ['-c', command], { stdio: ['pipe', 'pipe', 'ignore'] });
    const engine = { child, buffer: '', waiters: [], lines: [] };
    child.stdout.on('data', data => {
        engine.buffer += data.toString();
        let nl;
        while ((nl = engine.buffer.indexOf('\n')) >= 0) {
            const line = engine.buffer.slice(0, nl).replace(/\r$/, '');
            engine.buffer = engine.buffer.slice(nl + 1);
            engine.lines.push(line);
            const w = engine.waiters[0];
            if (w && w.test(line)) {
                engine.waiters.shift();
                w.resolve(engine.lines.splice(0));
            }
        }
    });
    return engine;
}
function send(engine, text) { engine.child.stdin.write(text + '\n'); }
function until(engine, test)
{
    return new Promise(resolve => engine.waiters.push({ test, resolve }));
}
async function ask(engine, text, test)
{
    const answer = until(engine, test);
    send(engine, text);
    return answer;
}

async function open(command)
{
    const e = start_engine(command);
    await ask(e, 'uci', l => l === 'uciok');
    send(e, 'setoption name UCI_Chess960 value true');
    await ask(e, 'isready', l => l === 'readyok');
    return e;
}

// "MOVE: COUNT" lines of a perft answer, sorted, and the total.
async function perft_of(engine, position)
{
    send(engine, position);
    const lines = await ask(engine, `go perft ${PERFT}`, l => l.startsWith('Nodes searched'));
    const moves = lines.filter(l => /^[a-h][1-8][a-h][1-8][nbrq]?: \d+$/.test(l)).sort();
    return { moves, total: lines[lines.length - 1] };
}

let checked = 0;

async function play_game(number, index, vexa_white)
{
    const e1 = await open(ENGINE1), e2 = await open(ENGINE2);
    const fen = start_position(index);
    const moves = [];
    let result = 'ply limit';
    for (const e of [e1, e2]) {
        send(e, 'ucinewgame');
        await ask(e, 'isready', l => l === 'readyok');
    }
    for (let ply = 0; ply < MAX_PLIES; ply++) {
        const position = `position fen ${fen}` + (moves.length ? ` moves ${moves.join(' ')}` : '');
        const a = await perft_of(e1, position), b = await perft_of(e2, position);
        checked++;
        if (a.total !== b.total || a.moves.join() !== b.moves.join()) {
            console.log(`DISAGREEMENT in game ${number} at ply ${ply}: ${position}`);
            console.log(`engine1 (${a.total}): ${a.moves.join(' ')}`);
            console.log(`engine2 (${b.total}): ${b.moves.join(' ')}`);
            process.exit(1);
        }
        if (a.moves.length === 0) {
            result = 'no legal move (mate or stalemate)';
            break;
        }
        const mover = (ply % 2 === 0) === vexa_white ? e1 : e2;
        send(mover, position);
        const lines = await ask(mover, `go movetime ${MOVETIME}`, l => l.startsWith('bestmove'));
        const best = lines[lines.length - 1].split(/\s+/)[1];
        if (!a.moves.some(l => l.startsWith(best + ':'))) {
            console.log(`ILLEGAL MOVE ${best} in game ${number} at ply ${ply}: ${position}`);
            process.exit(1);
        }
        moves.push(best);
    }
    for (const e of [e1, e2]) {
        send(e, 'quit');
        e.child.stdin.end();
    }
    const castlings = moves.filter((m, i) => is_castle(fen, moves, i)).length;
    console.log(`game ${number}: start ${index} (${fen.split(' ')[0].split('/')[7]}), vexa ${vexa_white ? 'white' : 'black'}, ` +
                `${moves.length} plies, ${castlings} castlings, ${result}`);
}

// Whether move i of the game is a castling, told by replaying the back
// ranks: the king moving onto a square its own rook stands on.
function is_castle(fen, moves, i)
{
    const board = {};
    const rows = fen.split(' ')[0].split('/');
    rows.forEach((row, r) => {
        let f = 0;
        for (const c of row) {
            if (/\d/.test(c))
                f += Number(c);
            else
                board['abcdefgh'[f++] + (8 - r)] = c;
        }
    });
    for (let k = 0; k < i; k++) {
        const m = moves[k], from = m.slice(0, 2), to = m.slice(2, 4), piece = board[from];
        const target = board[to];
        const white = piece === piece.toUpperCase();
        if ((piece === 'K' || piece === 'k') && target && (target === (white ? 'R' : 'r'))) {
            // Castling: king to the g- or c-file, rook to the f- or d-file.
            const rank = from[1], king_side = to[0] > from[0];
            delete board[from];
            delete board[to];
            board[(king_side ? 'g' : 'c') + rank] = piece;
            board[(king_side ? 'f' : 'd') + rank] = target;
            continue;
        }
        // En passant: a pawn moving diagonally to an empty square.
        if ((piece === 'P' || piece === 'p') && from[0] !== to[0] && !target)
            delete board[to[0] + from[1]];
        delete board[from];
        board[to] = m.length > 4 ? (white ? m[4].toUpperCase() : m[4]) : piece;
    }
    const m = moves[i], piece = board[m.slice(0, 2)], target = board[m.slice(2, 4)];
    return (piece === 'K' && target === 'R') || (piece === 'k' && target === 'r');
}

async function main()
{
    const jobs = [];
    for (let g = 0; g < GAMES; g++)
        jobs.push([g + 1, FIRST + Math.floor(g / 2), g % 2 === 0]);
    let next = 0;
    async function worker()
    {
        while (next < jobs.length) {
            const job = jobs[next++];
            await play_game(...job);
        }
    }
    await Promise.all(Array.from({ length: CONCURRENCY }, worker));
    console.log(`${checked} positions checked, every perft list the same`);
}

main();
