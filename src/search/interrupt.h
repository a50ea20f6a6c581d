// Input that must be heard while the search runs.
//
// A front end whose peer may speak in the middle of a search (the UCI loop)
// reads its commands through here instead of through stdio: bytes come from
// the stream's file descriptor with read(2) into one fixed buffer, so that a
// line waiting in the descriptor is never hidden in a stdio buffer.  While
// polling is on, count_node calls poll_input at its clock checks; poll_input
// looks at the descriptor without blocking, answers "isready" at once, and
// ends the search on "stop", "ponderhit" or "quit" the way a search ends
// whose time has run out (it raises time_expired).  Every other line stays
// in the buffer, in order, for the front end to run after the search.
//
// The console and the XBoard driver never turn polling on.
#pragma once

#include <cstdio>

// Size of the pending-input buffer.  A line holds at most
// INPUT_BUFFER_SIZE - 1 characters before its line end; a longer line is
// dropped whole, with an "info string" line saying so.
constexpr int INPUT_BUFFER_SIZE = 65536;
constexpr long long NO_NODE_LIMIT = 0x7fffffffffffffffLL;

// count_node calls poll_input every CLOCK_CHECK_INTERVAL nodes while set.
extern bool input_polling;
// poll_input ends the search at the first clock check at or past this many
// nodes.
extern long long search_node_limit;
// When set, the end of the input ends the search too (a search that would
// otherwise only end on "stop"); when clear, a search runs to its budget.
extern bool stop_at_input_end;
// Raised by "stop", "ponderhit" or "quit" during the current search or
// wait; cleared by begin_search_input.
extern bool stop_requested;

// Takes the input from the stream's file descriptor from now on (from the
// stream itself when it has none, e.g. a memory stream; polling then sees
// nothing).  The stream must hold nothing read ahead: standard input is
// unbuffered for that reason (see main).  Empties the pending buffer.
void attach_input(FILE *stream);
// Adds bytes that were read from the stream before it was attached to the
// pending input (as many as the buffer has room for).  Called right after
// attach_input, they are read before anything from the descriptor.
void add_read_ahead(const char *text, int length);
// Before each search: clears stop_requested and rescans the pending lines.
void begin_search_input();
// The clock-check hook (see above); also enforces search_node_limit.
void poll_input();
// Blocks until "stop", "ponderhit" or "quit" arrives, or the input ends,
// answering "isready" meanwhile and keeping every other line.  Returns at
// once when stop_requested is already raised.
void wait_for_stop();
// The next whole line, without its line end, into line (room for
// INPUT_BUFFER_SIZE characters).  Blocks until one is there; false when the
// input has ended and nothing is left.  A last line without a line end still
// counts.
bool read_input_line(char *line);
// True once the end of the input has been seen (lines may still wait).
bool input_at_end();
