#include "frontend/bench.h"

#include <cstdint>
#include <cstdio>

#include "book/book.h"
#include "frontend/display.h"
#include "position/board.h"
#include "position/fen.h"
#include "position/hash.h"
#include "position/movegen.h"
#include "search/clock.h"
#include "search/search.h"

namespace {

constexpr int W = WHITE, B = BLACK, E = EMPTY;
constexpr int P = PAWN, N = KNIGHT, L = BISHOP, R = ROOK, Q = QUEEN, K = KING;

// The benchmark position, a8 first:
//   . r b . . r k .
//   p . . . . p p p
//   . p . q p . n .
//   . . . n . . N .
//   . . p P . . . .
//   . . P . . . P .
//   P P Q . . P B P
//   R . B . R . K .
// clang-format off
constexpr int benchmark_square_color[64] = {
    E, B, B, E, E, B, B, E,
    B, E, E, E, E, B, B, B,
    E, B, E, B, B, E, B, E,
    E, E, E, B, E, E, W, E,
    E, E, B, W, E, E, E, E,
    E, E, W, E, E, E, W, E,
    W, W, W, E, E, W, W, W,
    W, E, W, E, W, E, W, E,
};
// clang-format on
// clang-format off
constexpr int benchmark_square_piece[64] = {
    E, R, L, E, E, R, K, E,
    P, E, E, E, E, P, P, P,
    E, P, E, Q, P, E, N, E,
    E, E, E, N, E, E, N, E,
    E, E, P, P, E, E, E, E,
    E, E, P, E, E, E, P, E,
    P, P, Q, E, E, P, L, P,
    R, E, L, E, R, E, K, E,
};
// clang-format on

void set_benchmark_position()
{
    for (int sq = 0; sq < 64; sq++) {
        square_color[sq] = benchmark_square_color[sq];
        square_piece[sq] = benchmark_square_piece[sq];
    }
    side_to_move = WHITE;
    side_waiting = BLACK;
    castle_rights = 0;
    ep_square = NO_SQUARE;
    halfmove_clock = 0;
    search_ply = 0;
    game_ply = 0;
    compute_hash();
}

}  // namespace

void run_benchmark()
{
    // 1.-5. No book, the fixed position, depth 5 without a time limit.
    close_book_file();
    set_benchmark_position();
    show_board();
    time_limit_ms = NO_TIME_LIMIT_MS;
    depth_limit = 5;

    // 6.-7. Three runs; the fastest counts.
    int64_t best_time = 0;
    for (int run = 0; run < 3; run++) {
        find_best_move(OUTPUT_CONSOLE);
        const int64_t elapsed = get_ms() - search_start_ms;
        printf("Time: %d ms\n", static_cast<int>(elapsed));
        if (run == 0 || elapsed < best_time)
            best_time = elapsed;
    }

    // 8.
    printf("\n");
    printf("Nodes: %lld\n", node_count);
    printf("Best time: %d ms\n", static_cast<int>(best_time));

    // 9.-10. A clock that cannot time it: the benchmark position stays up.
    if (!subsecond_clock_seen || best_time == 0) {
        if (!subsecond_clock_seen) {
            printf("\n");
            printf("Your compiler's ftime() function is apparently only accurate\n");
            printf("to the second. Please change the get_ms() function in main\n");
            printf("to make it more accurate.\n");
            printf("\n");
        } else {
            printf("(invalid)\n");
        }
        ply_first_move[0] = 0;
        generate_moves();
        return;
    }

    // 11. The speed and its score.
    const double nps = static_cast<double>(node_count) / static_cast<double>(best_time) * 1000.0;
    printf("Nodes per second: %d (Score: %.3f)\n", static_cast<int>(nps), nps / BENCHMARK_REFERENCE_NPS);

    // 12. Back to the start position with the book open.
    set_position(START_FEN);
    open_book_file();
    generate_moves();
}
