// The built-in benchmark: three searches of a fixed middle-game position
// by the search in use, the classic one to depth 5, the modern one to
// MODERN_BENCHMARK_DEPTH from empty tables, and the speed of the fastest.
// At one thread each search visits the same nodes on every run.
//
// And "vexa bench [DEPTH]" on the command line, for testing frameworks: the
// modern search over a fixed set of positions, one thread, 16 MB, each
// search from empty tables, ending with the line "N nodes R nps".
#pragma once

constexpr double BENCHMARK_REFERENCE_NPS = 243169.0;
constexpr int CLASSIC_BENCHMARK_DEPTH = 5;
constexpr int MODERN_BENCHMARK_DEPTH = 14;

// The command line's benchmark searches every position to this depth
// unless it is given one (from 1 to COMMAND_LINE_BENCH_MAX_DEPTH).
constexpr int COMMAND_LINE_BENCH_DEPTH = 13;
constexpr int COMMAND_LINE_BENCH_MAX_DEPTH = 30;

void run_benchmark();
// The command line's benchmark; its exit status (0, or 1 when the modern
// search cannot be had).
int run_command_line_bench(int depth);
