// The position of a training record (record.h) as FEN text, for the
// generator's dump and tests and for the tuner, which reads the records
// without the search.
#pragma once

#include <cstdio>

#include "position/fen.h"
#include "position/types.h"
#include "record.h"

// Into FEN_TEXT_SIZE characters: no castling rights, no en-passant square,
// counters "0 1".  False when the record cannot stand for a position (a
// bad piece code, a result or side out of range, a nibble count that does
// not match the occupied squares).
inline bool decode_record(const TrainingRecord &record, char *fen)
{
    static const char letters[] = "PNBRQKpnbrqk";
    const int count = __builtin_popcountll(record.occupied);
    if (count > 32 || record.result > 2 || record.side_to_move > 1)
        return false;
    char board[64];
    int n = 0;
    for (int sq = 0; sq < 64; sq++) {
        board[sq] = 0;
        if (!(record.occupied >> sq & 1))
            continue;
        const int code = record.pieces[n / 2] >> (4 * (n & 1)) & 15;
        if (code > 11)
            return false;
        board[sq] = letters[code];
        n++;
    }
    for (int k = n; k < 32; k++)
        if (record.pieces[k / 2] >> (4 * (k & 1)) & 15)
            return false;
    char *p = fen;
    for (int row = 0; row < 8; row++) {
        int empty = 0;
        for (int file = 0; file < 8; file++) {
            const char c = board[row * 8 + file];
            if (!c) {
                empty++;
                continue;
            }
            if (empty)
                *p++ = static_cast<char>('0' + empty);
            empty = 0;
            *p++ = c;
        }
        if (empty)
            *p++ = static_cast<char>('0' + empty);
        if (row < 7)
            *p++ = '/';
    }
    std::snprintf(p, 16, " %c - - 0 1", record.side_to_move == WHITE ? 'w' : 'b');
    return true;
}
