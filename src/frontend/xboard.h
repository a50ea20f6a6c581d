// The XBoard protocol driver: a GUI drives the engine over standard input
// and output, one command per line.
#pragma once

// Runs until "quit" or the end of input.
void run_xboard_mode();
// The increment of a "level" command in milliseconds, from what follows
// the word (MOVES BASE INCREMENT, the base in minutes or minutes:seconds,
// the increment in seconds with an optional fraction); -1 when they cannot
// be read, and the increment before stays.
int xboard_level_increment_ms(const char *args);
// The budget of the "time" command: a twentieth of the clock plus the
// increment, but never more than the clock holds less a safety margin.
// clock_cs is the engine's clock in centiseconds, increment_ms the
// increment of the last "level" in milliseconds.
int xboard_time_budget_ms(int clock_cs, int increment_ms);
