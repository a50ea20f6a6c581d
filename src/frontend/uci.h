// The UCI protocol driver: a GUI drives the engine over standard input and
// output, one command per line.  It shares the position, the rules, the book
// and the search with the console and the XBoard driver, and reads its input
// through frontend/interrupt.h so that "stop" and "isready" are heard while
// the engine thinks.
#pragma once

// Runs until "quit" or the end of input.
void run_uci_mode();
// The budget of a "go" with clock times, in milliseconds: time_left_ms and
// increment_ms are the engine's own, moves_to_go 0 when not given.
//   moves  = moves_to_go, or 30 when not given
//   keep   = min(time_left * 3 / 4, 20 ms * moves)  (held back for replies in transit)
//   budget = (time_left - keep) / (moves_to_go ? moves_to_go + 1 : 30) + increment * 3 / 4
//   then at most time_left - 50 ms, and at least 1 ms.
int uci_time_budget_ms(long long time_left_ms, long long increment_ms, int moves_to_go);
