// perft: counts the leaves of the tree of legal moves, to prove the move
// generator and make/take back against published counts.
#pragma once

// run_perft refuses depths above this.  30 (the deepest the tables hold)
// unless a harness that must keep every command short lowers it.
extern int perft_depth_ceiling;

// Legal move paths of the given depth from the current position.
unsigned long long perft(int depth);
// The console command: one line per legal root move, then the total and
// the time.  Refuses a depth whose line the tables could not hold.
void run_perft(int depth);
