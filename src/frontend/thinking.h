// How the front ends make the engine choose a move: the opening book first,
// then the search, whose completed iterations each front end shows in its
// own way, and which listens to the GUI while it runs when the front end
// reads its input through frontend/interrupt.h.
#pragma once

#include "frontend/game.h"

// What find_best_move prints for each completed iteration.
enum OutputMode { OUTPUT_SILENT = 0, OUTPUT_CONSOLE = 1, OUTPUT_POST = 2, OUTPUT_UCI = 3 };

// Chooses the engine's move in the engine's game: from the book (unless
// use_book is false, or the modern search is to show more than one line),
// or by the search.  Leaves it in the search context's result with the line
// it begins (a book move is a line of one); completed_depth is 0 after a
// book move.  The console's mode prints a header before the search's
// lines; UCI's shows a book move as a line of depth 1 and an "info
// string".  True when the move is the book's.
bool find_best_move(Engine &engine, OutputMode output_mode, bool use_book = true);

// UCI_ShowWDL: whether UCI's lines with a score add "wdl W D L", the
// chances per mille of a win, a draw and a loss (eval/network/wdl.h).
void set_show_wdl(bool on);
