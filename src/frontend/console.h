// The console: start-up and the command loop in which a person plays.
#pragma once

// Banner, hash keys, start position, book, first moves and budgets.
void start_up();
// The command loop; returns on "quit", "bye", the end of the XBoard or
// UCI driver, or the end of input.
void run_console_loop();
