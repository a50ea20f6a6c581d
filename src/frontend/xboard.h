// The XBoard protocol driver: a GUI drives the engine over standard input
// and output, one command per line.
#pragma once

// Runs until "quit" or the end of input.
void run_xboard_mode();
