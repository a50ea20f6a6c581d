// The command line: "--book FILE", "--book-seed N", "--annotate IN OUT
// ...", "--search classic|modern", "--hash N", "--threads N",
// "--move-overhead MS", "--evaluation network|hand-written", "--eval-file
// FILE", "bench [DEPTH]", "--help", "--version".  With no arguments the
// engine starts at its console prompt.
#pragma once

#include <cstdint>
#include <cstdio>

#include "frontend/annotate.h"
#include "frontend/game.h"

// The exit status of a command line the engine cannot follow.
constexpr int EXIT_USAGE = 2;

// What the command line asks for.
enum OptionsAction { OPTIONS_PLAY, OPTIONS_HELP, OPTIONS_VERSION, OPTIONS_ANNOTATE, OPTIONS_BENCH, OPTIONS_BAD };

struct Options {
    OptionsAction action = OPTIONS_PLAY;
    const char *book_file = nullptr;  // --book FILE
    // --book-seed N: the seed of the book's draws (see BookFile::seed).
    bool book_seed_given = false;
    uint64_t book_seed = 0;
    int bench_depth = 0;  // bench [DEPTH]
    // --annotate IN OUT [white|black] [SECONDS | depth N]
    const char *annotate_in = nullptr;
    const char *annotate_out = nullptr;
    AnnotateBudget annotate_budget{};
    // --search classic|modern: the search every mode starts with.
    bool search_named = false;
    SearchKind search = SEARCH_CLASSIC;
    // --hash N (megabytes) and --threads N for the modern search; 0: not given.
    int hash_mb = 0;
    int threads = 0;
    // --move-overhead MS: the modern search's time budgets leave MS a move
    // on the clock; -1: not given.
    int move_overhead_ms = -1;
    // --without PART,PART...: parts of the modern search switched off, for
    // measuring them (see ModernPart).
    unsigned disabled_parts = 0;
    // --evaluation network|hand-written for the modern search (the network
    // unless told otherwise), and --eval-file FILE: the network to use
    // instead of the embedded one.
    bool use_network = true;
    const char *eval_file = nullptr;
    char error[256] = "";  // what is wrong, for OPTIONS_BAD
};

// Reads argv[1..argc-1] left to right.  Options take their arguments as the
// next words or, for one argument, as "--name=VALUE".  "--help" and
// "--version" end the reading; so does the first error.  A repeated option
// keeps its last value.
Options parse_options(int argc, const char *const *argv);

// Acts on what needs no game: prints the help or the version on standard
// output, or the error and the usage on standard error, annotates, runs the
// benchmark, and names the book.  Before it plays or annotates, it makes the modern search's
// tables (with the settings given) and chooses the search named.  Returns the exit status when the engine is not to start (0,
// EXIT_USAGE for a bad command line or a book that cannot be read, or what
// the annotation returns), else -1.
int apply_options(const Options &options);

// The usage text: the options, and where the book is looked for.
void print_usage(FILE *out);
