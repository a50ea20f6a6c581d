// The modern search's own 64-bit position keys: one random number for each
// piece on each square, for the side to move, for each set of castling
// rights and for each en-passant file (splitmix64 from a fixed seed), the
// key of a position being the XOR of those that hold in it.  The search
// keeps the key move by move (modern_key_after) instead of computing it
// from scratch (modern_key); both must always agree.
#pragma once

#include <cstdint>

#include "position/board.h"
#include "position/makemove.h"

struct ModernKeys {
    uint64_t piece[2][6][64];
    uint64_t side;
    uint64_t castle[16];
    uint64_t ep_file[8];
};
constexpr ModernKeys make_modern_keys()
{
    ModernKeys k{};
    uint64_t state = 0x7665786131323334ull;
    auto next = [&state]() {
        uint64_t z = (state += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    };
    for (auto &colour : k.piece)
        for (auto &piece : colour)
            for (uint64_t &key : piece)
                key = next();
    k.side = next();
    for (uint64_t &key : k.castle)
        key = next();
    for (uint64_t &key : k.ep_file)
        key = next();
    return k;
}
inline constexpr ModernKeys modern_keys = make_modern_keys();

inline uint64_t modern_key(const Position &pos)
{
    uint64_t key = 0;
    for (int sq = 0; sq < 64; sq++)
        if (pos.square_color[sq] != EMPTY)
            key ^= modern_keys.piece[pos.square_color[sq]][pos.square_piece[sq]][sq];
    if (pos.side_to_move == BLACK)
        key ^= modern_keys.side;
    key ^= modern_keys.castle[pos.castle_rights & 15];
    if (pos.ep_square >= 0)
        key ^= modern_keys.ep_file[file_of(pos.ep_square)];
    return key;
}

// The key after move m, from the position before it.
inline uint64_t modern_key_after(const Position &pos, uint64_t key, Move m)
{
    const int side = pos.side_to_move, from = move_from(m), to = move_to(m), flags = move_flags(m);
    if (flags & MOVE_CASTLE) {
        // The king and its rook, whatever squares they share.
        const Castling &c = pos.castling[castling_slot(m)];
        key ^= modern_keys.piece[side][KING][c.king_from] ^ modern_keys.piece[side][KING][c.king_to];
        key ^= modern_keys.piece[side][ROOK][c.rook_from] ^ modern_keys.piece[side][ROOK][c.rook_to];
    } else {
        const int piece = pos.square_piece[from];
        key ^= modern_keys.piece[side][piece][from];
        key ^= modern_keys.piece[side][(flags & MOVE_PROMOTION) ? move_promotion(m) : piece][to];
        if (flags & MOVE_EN_PASSANT)
            key ^= modern_keys.piece[side ^ 1][PAWN][side == WHITE ? to + 8 : to - 8];
        else if (pos.square_color[to] != EMPTY)
            key ^= modern_keys.piece[side ^ 1][pos.square_piece[to]][to];
    }
    const int rights = pos.castle_rights & pos.castle_rights_mask[from] & pos.castle_rights_mask[to];
    key ^= modern_keys.castle[pos.castle_rights & 15] ^ modern_keys.castle[rights & 15];
    if (pos.ep_square >= 0)
        key ^= modern_keys.ep_file[file_of(pos.ep_square)];
    if (flags & MOVE_PAWN_DOUBLE)
        key ^= modern_keys.ep_file[file_of(to)];
    return key ^ modern_keys.side;
}

inline uint64_t modern_key_after_pass(const Position &pos, uint64_t key)
{
    if (pos.ep_square >= 0)
        key ^= modern_keys.ep_file[file_of(pos.ep_square)];
    return key ^ modern_keys.side;
}
