// Annotation: the engine's judgement of every move of the games in a PGN
// file, written back as PGN.  After each move a comment gives the score
// of the position (from White's side, in pawns, or +M3 / -M3 for a mate in
// so many moves) with the search depth and the line the engine expects;
// a move that gives away more than ANNOTATE_MISTAKE_CP centipawns of the
// best move's value is marked "?", more than ANNOTATE_BLUNDER_CP "??", and
// followed by the better move as a variation.
#pragma once

constexpr int ANNOTATE_MISTAKE_CP = 100;
constexpr int ANNOTATE_BLUNDER_CP = 300;

// The search budget of each position: milliseconds, or plies when
// depth > 0; and whose moves are judged (WHITE, BLACK, or -1 for both).
// Both sides' positions are searched either way: a move is judged by the
// positions before and after it.
struct AnnotateBudget {
    int time_ms;
    int depth;
    int side = -1;
};

// Annotates every game of the file `in` into the file `out`, printing
// a progress line per move.  Prints the error and returns false when both
// name one file, a file cannot be opened or written, or the input is
// malformed; `out` is then as it was, for it is replaced only once the new
// file beside it is complete.  The game at the console and the budgets are
// as before afterwards; the book is not consulted.
bool annotate_file(const char *in, const char *out, const AnnotateBudget &budget);

// The budget from the words after the file names: optionally "white" or
// "black", then none (one second), a number of seconds ("2", "0.5") or
// "depth N".  False when they are none of these.
bool read_annotate_budget(const char *const *words, int count, AnnotateBudget &budget);
// "vexa --annotate IN OUT ...": sets up the engine without its console,
// annotates and returns the exit status (0 done, 1 failed, 2 when IN and
// OUT are one file, as for a bad command line).
int annotate_for_command_line(const char *in, const char *out, const AnnotateBudget &budget);
