// perft: counts the leaves of the tree of legal moves, to prove the move
// generator and make/take back against published counts.
#pragma once

// Legal move paths of the given depth from the current position.
unsigned long long perft(int depth);
// The console command: one line per legal root move, then the total and
// the time.  Refuses a depth whose line the tables could not hold.
void run_perft(int depth);
