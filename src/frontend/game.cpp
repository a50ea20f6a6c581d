/*
 * Holds the one global engine and the steps the front ends share: choosing a search, loading the
 * network and playing moves. A typed move is matched against the moves of ply 0, the history is
 * checked for room, and the move is made; then the list is generated anew for the next one. That
 * list must match the position whenever a move is read.
 */
#include "frontend/game.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "frontend/display.h"
#include "position/board.h"
#include "position/gameend.h"
#include "position/history.h"
#include "position/makemove.h"
#include "position/movegen.h"
#include "position/movetext.h"

Engine engine;

// Needs engine.modern to be non-null; the size printed is the one in force now, not the one asked
// for.
void report_table_size(FILE *out, const char *prefix, int asked_mb)
{
    if (modern_search_built(*engine.modern))
        fprintf(out, "%sHash %d MB could not be had; using %d MB\n", prefix, asked_mb,
                modern_settings(*engine.modern).hash_mb);
    else
        fprintf(out, "%sHash %d MB could not be had, nor any smaller table\n", prefix, asked_mb);
}

Network &game_network()
{
    // The flag is set even when reading fails, so the attempt and its message come only once.
    if (!engine.network_read) {
        char reason[160];
        if (!network_read_embedded(engine.network, reason, sizeof reason))
            // Only a broken build gets here; the tests read the same bytes.
            printf("info string the embedded network is unusable: %s\n", reason);
        engine.network_read = true;
    }
    return engine.network;
}

bool load_game_network(const char *path, char *reason, size_t reason_size)
{
    // Calling game_network() first gets the embedded read over with; left for later, it would
    // overwrite the network loaded here.
    if (!network_load_file(game_network(), path, reason, reason_size))
        return false;
    snprintf(engine.network_name, sizeof engine.network_name, "%s", path);
    return true;
}

bool start_modern_search(const ModernSettings &settings)
{
    if (engine.modern) {
        if (configure_modern_search(*engine.modern, settings))
            return true;
        report_table_size(stderr, "vexa: ", settings.hash_mb);
        return false;
    }
    engine.modern = create_modern_search(settings);
    if (engine.modern) {
        // The search is given the address of engine.network once, when it is made; the branch
        // above does not pass it again.
        set_modern_network(*engine.modern, &game_network());
        return true;
    }
    fprintf(stderr, "vexa: no memory for the modern search: only the classic search plays\n");
    return false;
}

SearchKind starting_search(SearchKind mode_default)
{
    const SearchKind kind = engine.search_named ? engine.named_search : mode_default;
    return engine.modern ? kind : SEARCH_CLASSIC;
}

bool choose_search(SearchKind kind)
{
    if (kind == SEARCH_MODERN && !engine.modern)
        return false;
    engine.search_kind = kind;
    return true;
}

const char *search_name(SearchKind kind) { return kind == SEARCH_MODERN ? "modern" : "classic"; }

bool read_search_name(const char *word, SearchKind &kind, bool any_case)
{
    for (const SearchKind k : {SEARCH_CLASSIC, SEARCH_MODERN})
        if (any_case ? !strcasecmp(word, search_name(k)) : !strcmp(word, search_name(k))) {
            kind = k;
            return true;
        }
    return false;
}

void regenerate_root_moves()
{
    engine.pos.search_ply = 0;
    generate_moves(engine.pos);
}

// Room kept free in the history of a game the modern search plays.
constexpr int HISTORY_ROOM = 100;

bool game_history_full()
{
    const int room = engine.search_kind == SEARCH_MODERN ? HISTORY_ROOM : 0;
    // With the modern search, shortening is tried from 100 plies before the end, but the answer
    // below counts the whole stack, so a history that cannot be shortened may still use those
    // plies.
    if (engine.pos.game_ply >= UNDO_STACK_SIZE - room && drop_old_history(engine.pos))
        regenerate_root_moves();
    return engine.pos.game_ply >= UNDO_STACK_SIZE;
}

bool play_game_move(Move m, GameEndRules rules)
{
    if (!make_move(engine.pos, m))
        return false;
    regenerate_root_moves();
    announce_game_end(engine.pos, rules);
    return true;
}

TypedMoveResult play_typed_move(const char *text, GameEndRules rules)
{
    const int index = parse_coordinate_move(engine.pos, text);
    if (index == NOT_A_MOVE)
        return MOVE_TEXT_NOT_A_MOVE;
    if (index == NO_SUCH_MOVE)
        return MOVE_ILLEGAL;
    // This may rebuild the move list, yet the index found above is used afterwards, so the same
    // position has to generate its moves in the same order.
    if (game_history_full())
        return MOVE_GAME_TOO_LONG;
    return play_game_move(engine.pos.move_list[index].move, rules) ? MOVE_PLAYED : MOVE_ILLEGAL;
}
