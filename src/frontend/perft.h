// The console's perft command (the count itself: position/perft.h).
#pragma once

// run_perft refuses depths above the ceiling: 30 (the deepest the tables
// hold) unless a harness that must keep every command short lowers it.
void set_perft_depth_ceiling(int depth);

// The console command: one line per legal root move, then the total and
// the time.  Refuses a depth whose line the tables could not hold.
void run_perft(int depth);
