// The built-in benchmark: three searches of a fixed middle-game position
// to depth 5, and the speed of the fastest.
#pragma once

constexpr double BENCHMARK_REFERENCE_NPS = 243169.0;

void run_benchmark();
