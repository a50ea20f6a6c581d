// The built-in benchmark: three searches of a fixed middle-game position
// by the search in use, the classic one to depth 5, the modern one to
// MODERN_BENCHMARK_DEPTH from empty tables, and the speed of the fastest.
// At one thread each search visits the same nodes on every run.
#pragma once

constexpr double BENCHMARK_REFERENCE_NPS = 243169.0;
constexpr int CLASSIC_BENCHMARK_DEPTH = 5;
constexpr int MODERN_BENCHMARK_DEPTH = 14;

void run_benchmark();
