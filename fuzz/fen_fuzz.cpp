// FEN text into set_position, then every generated move made and taken back
// with the full consistency check around it, the evaluation, a FEN round
// trip, perft 2 and a shallow search.
#include <cstddef>
#include <cstdint>

#include "eval/classic/evaluate.h"
#include "frontend/thinking.h"
#include "fuzz_support.h"
#include "position/fen.h"
#include "position/hash.h"
#include "position/makemove.h"
#include "position/movegen.h"
#include "position/perft.h"
#include "search/classic/ordering.h"
#include "search/search.h"

namespace {

constexpr size_t MAX_FEN = 400;

// Every move of ply 0: a refused move changes nothing, an accepted one gives
// a consistent position, and its take back restores the copy exactly.
void make_and_take_back_all(const PositionCopy &before)
{
    const int first = engine.pos.ply_first_move[0], end = engine.pos.ply_first_move[1];
    FUZZ_CHECK(first == 0 && end >= first && end <= MOVE_LIST_SIZE, "ply 0 segment %d..%d", first, end);
    for (int i = first; i < end; i++) {
        const Move m = engine.pos.move_list[i].move;
        FUZZ_CHECK(move_from(m) < 64 && move_to(m) < 64, "move %08x", static_cast<unsigned>(m));
        if (!make_move(engine.pos, m)) {
            FUZZ_CHECK(before.matches(), "refused move %08x changed the position", static_cast<unsigned>(m));
            continue;
        }
        check_position("after make_move");
        FUZZ_CHECK(engine.pos.game_ply == before.game_ply + 1 && engine.pos.search_ply == before.search_ply + 1,
                   "counters");
        // The replies, made and taken back with the cheap checks only.
        generate_moves(engine.pos);
        for (int j = engine.pos.ply_first_move[1]; j < engine.pos.ply_first_move[2]; j++) {
            if (!make_move(engine.pos, engine.pos.move_list[j].move))
                continue;
            FUZZ_CHECK(engine.pos.position_hash == hash_of_position(engine.pos), "hash after a reply");
            take_back(engine.pos);
        }
        take_back(engine.pos);
        // Equal to the checked position before the move, so consistent too.
        FUZZ_CHECK(before.matches(), "take back of %08x differs", static_cast<unsigned>(m));
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    silence_stdout();
    bound_commands(2, 50, 2);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    char text[MAX_FEN + 1];
    const size_t n = size < MAX_FEN ? size : MAX_FEN;
    memcpy(text, data, n);
    text[n] = '\0';

    set_position(engine.pos, text);
    check_position("after set_position");
    engine.pos.search_ply = 0;
    generate_moves(engine.pos);
    PositionCopy before;
    before.take();
    make_and_take_back_all(before);

    (void)evaluate(engine.pos, engine.classic.pawn_table);
    FUZZ_CHECK(before.matches(), "evaluate changed the position");

    // FEN round trip: the written text sets up the same position.
    if (engine.pos.side_to_move != -1) {
        char fen[FEN_TEXT_SIZE] = {};
        write_fen(engine.pos, fen);
        set_position(engine.pos, fen);
        FUZZ_CHECK(before.matches(), "FEN round trip: %s", fen);
    }

    const unsigned long long nodes = perft(engine.pos, 2);
    FUZZ_CHECK(before.matches(), "perft changed the position");
    (void)nodes;

    // A shallow search; its move, if any, is one the position accepts.
    engine.search.depth_limit = 2;
    engine.search.time_limit_ms = NO_TIME_LIMIT_MS;
    engine.pos.search_ply = 0;
    generate_moves(engine.pos);
    find_best_move(engine, OUTPUT_SILENT, false);
    check_position("after the search");
    FUZZ_CHECK(before.matches(), "the search changed the position");
    const Move best = engine.search.result.move;
    if (best != 0) {
        engine.pos.search_ply = 0;
        generate_moves(engine.pos);
        bool generated = false;
        for (int i = engine.pos.ply_first_move[0]; i < engine.pos.ply_first_move[1]; i++)
            generated = generated || engine.pos.move_list[i].move == best;
        FUZZ_CHECK(generated, "search move %08x is not generated", static_cast<unsigned>(best));
        FUZZ_CHECK(make_move(engine.pos, best), "search move %08x refused", static_cast<unsigned>(best));
        check_position("after the search move");
        take_back(engine.pos);
    }
    return 0;
}
