// Input that must be heard while the search runs.
//
// A front end whose peer may speak in the middle of a search (the UCI loop,
// the XBoard driver) reads its commands through here instead of through
// stdio: bytes come from the stream's file descriptor with read(2) into one
// fixed buffer, so that a line waiting in the descriptor is never hidden in
// a stdio buffer.  While polling is on, poll_input is the search's stop
// hook, asked at every clock check; it looks at the descriptor without
// blocking and handles what it finds according to the Listener (below):
//
//   LISTEN_UCI             "isready" is answered at once; "stop" and "quit"
//                          end the search the way a search ends whose time
//                          has run out (poll_input answers true);
//                          "ponderhit" turns a ponder search into the timed
//                          search set up for it.
//   LISTEN_XBOARD_MOVE     the engine thinks on its own move: "?" ends the
//                          search and asks for its move to be played; quit,
//                          force, new, result, undo, remove, setboard,
//                          white, black and analyze end it without.
//   LISTEN_XBOARD_ANALYSIS "." prints a stat01 line at once; any other line
//                          ends the search.
//   LISTEN_XBOARD_PONDER   the engine thinks on the reply it expects, made
//                          on the board: that reply (ponder_reply) turns the
//                          search into the engine's own move, timed from
//                          then on by the clock of the last "time" line heard
//                          (or the budget kept for it), and the listener
//                          goes on as LISTEN_XBOARD_MOVE; "time" and "otim"
//                          wait; every other line ends the search.
//
// Every other line stays in the buffer, in order, for the front end to run
// after the search; so does the line that ended it, except "stop".
//
// While a search listens, waiting lines may fill the buffer only up to
// INPUT_BUFFER_SIZE - INPUT_RESERVE; beyond that input is read one byte at a
// time, so that nothing past the line that ends the search is taken in, and
// a further line that would only wait is dropped (in UCI with an "info
// string" saying so).  A full buffer therefore never hides "stop".
//
// The console never turns polling on.
#pragma once

#include <cstdio>

#include "search/search.h"

// Size of the pending-input buffer.  A line holds at most
// INPUT_BUFFER_SIZE - 1 characters before its line end.  A longer line is
// dropped whole in UCI, with an "info string" line saying so; for XBoard it
// keeps its first INPUT_BUFFER_SIZE - 1 characters.
constexpr int INPUT_BUFFER_SIZE = 65536;
// Room kept free while a search listens, for the line that ends it.
constexpr int INPUT_RESERVE = 512;
constexpr long long NO_NODE_LIMIT = 0x7fffffffffffffffLL;

enum InputListener { LISTEN_UCI, LISTEN_XBOARD_MOVE, LISTEN_XBOARD_ANALYSIS, LISTEN_XBOARD_PONDER };

// Room for a move's coordinate text and its end.
constexpr int PONDER_REPLY_SIZE = 8;

// What the search's stop hook listens for, and what it has heard.  The
// front end that drives a search owns one (the game's, Engine::listener)
// and hands it to every function below; the stop hook that calls
// poll_input finds it through the hooks' user pointer.
struct Listener {
    // What poll_input listens for (see above).
    InputListener mode = LISTEN_UCI;
    // While set, find_best_move hands the search poll_input as its stop
    // hook.
    bool polling = false;
    // poll_input ends the search at the first clock check at or past this
    // many nodes.
    long long node_limit = NO_NODE_LIMIT;
    // When set, the end of the input ends the search too; when clear, a
    // search runs to its budget.
    bool stop_at_input_end = false;
    // Raised by the line that ended the current search or wait; cleared by
    // begin_search_input.
    bool stop_requested = false;
    // Raised with stop_requested when XBoard's "?" ended the search.
    bool move_now_requested = false;

    // UCI pondering.  While pondering is set the search has no budget and
    // its answer waits; "ponderhit" clears it and from that moment gives the
    // search these budgets (the node budget counted from that moment too).
    // While answer_on_stop_only is set, wait_for_stop waits for "stop";
    // ponderhit sets it to ponderhit_answer_on_stop_only.
    bool pondering = false;
    bool answer_on_stop_only = false;
    int ponderhit_time_limit_ms = 0;
    int ponderhit_depth_limit = 0;
    long long ponderhit_node_limit = NO_NODE_LIMIT;
    bool ponderhit_answer_on_stop_only = false;

    // XBoard pondering (with pondering and answer_on_stop_only above): the
    // reply expected, as the GUI writes it; the engine's clock of the last
    // "time" line heard meanwhile (-1: none), from which the budget at the
    // reply is reckoned with this increment.
    char ponder_reply[PONDER_REPLY_SIZE] = "";
    int ponder_clock_cs = -1;
    int ponder_increment_ms = 0;
};

// Takes the input from the stream's file descriptor from now on (from the
// stream itself when it has none, e.g. a memory stream; polling then sees
// nothing).  The stream must hold nothing read ahead: standard input is
// unbuffered for that reason (see main).  Empties the pending buffer.
void attach_input(Listener &listener, FILE *stream, InputListener mode);
// Adds bytes that were read from the stream before it was attached to the
// pending input (as many as the buffer has room for).  Called right after
// attach_input, they are read before anything from the descriptor.
void add_read_ahead(const char *text, int length);
// Before each search: clears stop_requested and move_now_requested and
// rescans the pending lines.
void begin_search_input(Listener &listener);
// The search's stop hook (see above); also enforces the listener's
// node_limit.  True when the search is to end.
bool poll_input(Listener &listener, SearchContext &search);
// After a search: returns at once unless answer_on_stop_only is set;
// otherwise blocks until "stop", "quit" or (when that ends the wait)
// "ponderhit" arrives, or the input ends, answering "isready" meanwhile and
// keeping every other line (UCI); for XBoard's pondering, until the
// expected reply or a line that ends the search.
void wait_for_stop(Listener &listener, SearchContext &search);
// The next whole line, without its line end, into line (room for
// INPUT_BUFFER_SIZE characters).  Blocks until one is there; false when the
// input has ended and nothing is left.  A last line without a line end still
// counts; line_end, when given, tells whether the line had one.
bool read_input_line(const Listener &listener, char *line, bool *line_end = nullptr);
// How many of the pending lines the last search looked at (up to and
// including the one that ended it).
int heard_line_count();
// True once the end of the input has been seen (lines may still wait).
bool input_at_end();
// True once the input has ended and every line of it has been read.
bool input_exhausted();
