// Helpers shared by the in-process tests.
#pragma once

#include "position/board.h"
#include "position/fen.h"
#include "position/hash.h"
#include "position/movegen.h"

// Sets up a position from FEN text as the front ends do: keys made once,
// the game started from the text, the moves of ply 0 generated.
inline void load_position(const char *fen)
{
    static const bool keys_made = (init_hash_keys(), true);
    (void)keys_made;
    set_position(fen);
    search_ply = 0;
    generate_moves();
}
