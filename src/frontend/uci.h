// The UCI protocol driver: a GUI drives the engine over standard input and
// output, one command per line.  It shares the position, the rules, the book
// and the search with the console and the XBoard driver, and reads its input
// through frontend/interrupt.h so that "stop" and "isready" are heard while
// the engine thinks.
#pragma once

// Runs until "quit" or the end of input.
void run_uci_mode();
