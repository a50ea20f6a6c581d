#include "frontend/bench.h"
#include "frontend/game.h"
#include "frontend/thinking.h"

#include <cstdint>
#include <cstdio>

#include "book/book.h"
#include "frontend/display.h"
#include "position/board.h"
#include "position/fen.h"
#include "position/hash.h"
#include "position/movegen.h"
#include "position/movetext.h"
#include "search/clock.h"
#include "search/modern/modern.h"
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

// The command line's positions: the opening, middle games of the open and
// closed games, positions rich in castling, en passant and promotions, and
// endings of rooks, pawns and queens.
constexpr const char *command_line_bench_positions[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
    "r1bqkb1r/pp2pppp/2np1n2/8/3NP3/2N5/PPP2PPP/R1BQKB1R w KQkq -",
    "rnbqkb1r/ppp2ppp/4pn2/3p4/2PP4/2N5/PP2PPPP/R1BQKBNR w KQkq -",
    "r2q1rk1/pp2bppp/2n1pn2/3p4/3P4/2NBPN2/PP3PPP/R2Q1RK1 w - -",
    "1rb2rk1/p4ppp/1p1qp1n1/3n2N1/2pP4/2P3P1/PPQ2PBP/R1B1R1K1 w - -",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - -",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",
    "8/8/4k3/3r4/8/3K4/3PR3/8 w - -",
    "8/5k2/3p4/1p1P4/1P3K2/8/8/8 w - -",
    "6k1/5ppp/8/8/8/8/q4PPP/3Q2K1 b - -",
};

void set_benchmark_position()
{
    for (int sq = 0; sq < 64; sq++) {
        engine.pos.square_color[sq] = benchmark_square_color[sq];
        engine.pos.square_piece[sq] = benchmark_square_piece[sq];
    }
    engine.pos.side_to_move = WHITE;
    engine.pos.side_waiting = BLACK;
    engine.pos.castle_rights = 0;
    engine.pos.ep_square = NO_SQUARE;
    engine.pos.halfmove_clock = 0;
    engine.pos.search_ply = 0;
    engine.pos.game_ply = 0;
    compute_hash(engine.pos);
}

}  // namespace

void run_benchmark()
{
    // 1.-5. No book, the fixed position, a fixed depth without a time limit.
    close_book_file(engine.book);
    set_benchmark_position();
    show_board();
    const bool modern = engine.search_kind == SEARCH_MODERN && engine.modern;
    engine.search.time_limit_ms = NO_TIME_LIMIT_MS;
    engine.search.depth_limit = modern ? MODERN_BENCHMARK_DEPTH : CLASSIC_BENCHMARK_DEPTH;
    engine.modern_soft_time_ms = 0;

    // 6.-7. Three runs; the fastest counts.  The modern search starts each
    // from empty tables, so that every run searches the same tree.
    int64_t best_time = 0;
    for (int run = 0; run < 3; run++) {
        if (modern)
            clear_modern_search(*engine.modern);
        find_best_move(engine, OUTPUT_CONSOLE);
        const int64_t elapsed = get_ms() - engine.search.search_start_ms;
        printf("Time: %d ms\n", static_cast<int>(elapsed));
        if (run == 0 || elapsed < best_time)
            best_time = elapsed;
    }

    // 8.
    printf("\n");
    printf("Nodes: %lld\n", engine.search.node_count);
    printf("Best time: %d ms\n", static_cast<int>(best_time));

    // 9.-10. A clock that cannot time it: the benchmark position stays up.
    if (!engine.search.subsecond_clock_seen || best_time == 0) {
        if (!engine.search.subsecond_clock_seen) {
            printf("\n");
            printf("Your compiler's ftime() function is apparently only accurate\n");
            printf("to the second. Please change the get_ms() function in main\n");
            printf("to make it more accurate.\n");
            printf("\n");
        } else {
            printf("(invalid)\n");
        }
        engine.pos.ply_first_move[0] = 0;
        generate_moves(engine.pos);
        return;
    }

    // 11. The speed and its score.
    const double nps = static_cast<double>(engine.search.node_count) / static_cast<double>(best_time) * 1000.0;
    printf("Nodes per second: %d (Score: %.3f)\n", static_cast<int>(nps), nps / BENCHMARK_REFERENCE_NPS);

    // 12. Back to the start position with the book open.
    set_position(engine.pos, START_FEN);
    open_book_file(engine.book);
    generate_moves(engine.pos);
}

int run_command_line_bench(int depth)
{
    // 1. The modern search as it starts: one thread, its default table,
    // the network.
    ModernSettings settings;
    settings.use_network = true;
    if (!start_modern_search(settings) || !build_modern_search(*engine.modern)) {
        fprintf(stderr, "vexa: the modern search cannot be had for the benchmark\n");
        return 1;
    }
    SearchContext &search = engine.search;
    search.time_limit_ms = NO_TIME_LIMIT_MS;
    search.depth_limit = depth;
    search.search_root_move_count = 0;
    search.hooks = {};

    // 2. Each position from empty tables, its nodes and move.
    long long nodes = 0;
    int64_t elapsed = 0;
    int number = 0;
    for (const char *fen : command_line_bench_positions) {
        set_position(engine.pos, fen);
        regenerate_root_moves();
        clear_modern_search(*engine.modern);
        const int64_t start = get_ms();
        modern_search_position(engine.pos, search, *engine.modern, ModernRequest{});
        elapsed += get_ms() - start;
        nodes += search.node_count;
        printf("%2d %10lld nodes  %-5s  %s\n", ++number, search.node_count, format_move(search.result.move).text, fen);
    }

    // 3. The total, the speed last.
    printf("\n");
    printf("depth %d, %d positions, %lld ms\n", depth, number, static_cast<long long>(elapsed));
    printf("%lld nodes %lld nps\n", nodes, nodes * 1000 / (elapsed > 0 ? elapsed : 1));
    fflush(stdout);
    return 0;
}
