// Zobrist hash keys.  The hash covers the pieces on their squares, the side
// to move and the en-passant square (not the castling rights nor the
// fifty-move count), and serves only to recognise repeated positions.
#pragma once

#include <cstdint>

#include "position/board.h"

// The keys are constants, drawn at compile time by KeyGenerator below.
struct ZobristKeys {
    int piece[2][6][64];  // a piece of that colour on sq
    int side;             // XOR-ed in when Black is to move
    int ep[64];           // XOR-ed in when sq is the en-passant square
};

// The generator of the keys: an additive lagged generator (lags 3 and 31)
// started by a multiplicative congruential one from the seed 1.  It is the
// sequence the C library's rand() gives after srand(0) on this platform,
// which is where the engine's keys have always come from.
struct KeyGenerator {
    uint32_t r[34];  // the last 34 values, cyclically
    int n;           // values drawn so far, the warm-up included

    constexpr explicit KeyGenerator() : r{}, n(0)
    {
        int32_t x = 1;
        for (int i = 0; i < 31; i++) {
            r[i] = static_cast<uint32_t>(x);
            // x * 16807 mod (2^31 - 1), without overflow.
            const int32_t hi = x / 127773, lo = x % 127773;
            x = 16807 * lo - 2836 * hi;
            if (x < 0)
                x += 2147483647;
        }
        for (int i = 31; i < 34; i++)
            r[i] = r[i - 31];
        n = 34;
        for (int i = 0; i < 310; i++)
            step();
    }
    constexpr uint32_t step()
    {
        const uint32_t v = r[(n - 31) % 34] + r[(n - 3) % 34];
        r[n % 34] = v;
        n++;
        return v;
    }
    // One draw, 0 .. 2^31 - 1.
    constexpr uint32_t next() { return step() >> 1; }
    // One key: 32 draws, each shifted left by its index and XOR-ed.
    constexpr int key()
    {
        uint32_t k = 0;
        for (int i = 0; i < 32; i++)
            k ^= next() << i;
        return static_cast<int>(k);
    }
};

constexpr ZobristKeys make_zobrist_keys()
{
    ZobristKeys keys{};
    KeyGenerator generator;
    for (int colour = 0; colour < 2; colour++)
        for (int piece = 0; piece < 6; piece++)
            for (int sq = 0; sq < 64; sq++)
                keys.piece[colour][piece][sq] = generator.key();
    keys.side = generator.key();
    for (int sq = 0; sq < 64; sq++)
        keys.ep[sq] = generator.key();
    return keys;
}

inline constexpr ZobristKeys zobrist_keys = make_zobrist_keys();
inline constexpr const auto &zobrist_piece = zobrist_keys.piece;
inline constexpr int zobrist_side = zobrist_keys.side;
inline constexpr const auto &zobrist_ep = zobrist_keys.ep;

// Sets position_hash to the hash of the current position, from scratch, and
// with it everything else the position keeps next to the board arrays (see
// sync_board_state).
void compute_hash(Position &pos);
// The hash of the current position, from scratch, without storing it.
int hash_of_position(const Position &pos);

// The part of the key that comes from the side to move and the en-passant
// square.  Whatever changes either XORs it out before and in after, which
// keeps board_key exact without looking at the pieces.
inline int turn_key(const Position &pos)
{
    return (pos.side_to_move == BLACK ? zobrist_side : 0) ^
           (pos.ep_square != NO_SQUARE ? zobrist_ep[pos.ep_square] : 0);
}
