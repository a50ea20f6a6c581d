// The console's perft command (the count itself: position/perft.h).
#pragma once

// run_perft refuses depths above the ceiling: 30 (the deepest the tables
// hold) unless a harness that must keep every command short lowers it.
void set_perft_depth_ceiling(int depth);

// The console command: one line per legal root move, then the total and
// the time.  Refuses a depth whose line the tables could not hold.
void run_perft(int depth);
// UCI's "go perft": one line "MOVE: COUNT" per legal root move (castling
// written as the game writes it), a blank line, "Nodes searched: COUNT".
// A depth the tables could not hold gets an "info string".
void run_uci_perft(int depth);
