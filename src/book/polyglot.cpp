#include "book/polyglot.h"

#include <cerrno>
#include <cstring>

#include "book/book.h"
#include "book/polyglot_random.h"
#include "position/board.h"
#include "position/makemove.h"
#include "position/movetext.h"

namespace {

// The rank of a square counted from White's side (a1 = 0), as the format
// counts it; the engine counts rows from the eighth rank.
int rank_of(int sq) { return 7 - sq / 8; }
int square_at(int file, int rank) { return (7 - rank) * 8 + file; }

// The book's piece kinds: Black's pawn 0, White's pawn 1, ..., White's king 11.
int kind_of(int piece, int colour) { return 2 * piece + (colour == WHITE ? 1 : 0); }

uint64_t read_big_endian(const unsigned char *bytes, int count)
{
    uint64_t value = 0;
    for (int k = 0; k < count; k++)
        value = value << 8 | bytes[k];
    return value;
}

// Reads the entry at `index`; false when it cannot be read.
bool read_entry(FILE *file, long index, PolyglotEntry &entry)
{
    unsigned char bytes[POLYGLOT_ENTRY_SIZE];
    if (fseek(file, index * POLYGLOT_ENTRY_SIZE, SEEK_SET) != 0 || fread(bytes, sizeof bytes, 1, file) != 1)
        return false;
    entry.key = read_big_endian(bytes, 8);
    entry.move = static_cast<uint16_t>(read_big_endian(bytes + 8, 2));
    entry.weight = static_cast<uint16_t>(read_big_endian(bytes + 10, 2));
    return true;
}

// The first entry whose key is not below `key` (entries when there is none).
long first_entry_from(FILE *file, long entries, uint64_t key)
{
    long lo = 0, hi = entries;
    PolyglotEntry entry;
    while (lo < hi) {
        const long mid = lo + (hi - lo) / 2;
        if (!read_entry(file, mid, entry))
            return entries;
        if (entry.key < key)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

// A 64-bit mix of the seed and the key (the finaliser of splitmix64), so
// that nearby seeds and keys give unrelated draws.
uint64_t mix(uint64_t x)
{
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

struct WeightedMove {
    Move move;
    uint32_t weight;
};

}  // namespace

uint64_t polyglot_key(const Position &pos)
{
    // 1. The pieces.
    uint64_t key = 0;
    for (int sq = 0; sq < 64; sq++)
        if (pos.square_color[sq] != EMPTY)
            key ^=
                polyglot_random[64 * kind_of(pos.square_piece[sq], pos.square_color[sq]) + 8 * rank_of(sq) + (sq & 7)];

    // 2. The castling rights, in the order of the table of castlings.
    for (int c = 0; c < 4; c++)
        if (pos.castle_rights & castlings[c].right)
            key ^= polyglot_random[POLYGLOT_CASTLE_OFFSET + c];

    // 3. En passant, only when a pawn of the side to move stands beside the
    // pawn that passed over the square.
    const int mover = pos.side_to_move;
    if (pos.ep_square != NO_SQUARE && (mover == WHITE || mover == BLACK)) {
        const int pawn_square = pos.ep_square + (mover == WHITE ? 8 : -8);
        const int file = pos.ep_square & 7;
        bool beside = false;
        for (int f = file - 1; f <= file + 1; f += 2) {
            const int sq = pawn_square - file + f;
            beside = beside || (f >= 0 && f <= 7 && pos.square_color[sq] == mover && pos.square_piece[sq] == PAWN);
        }
        if (beside)
            key ^= polyglot_random[POLYGLOT_EN_PASSANT_OFFSET + file];
    }

    // 4. The side to move.
    if (mover == WHITE)
        key ^= polyglot_random[POLYGLOT_TURN_OFFSET];
    return key;
}

bool check_polyglot_book(FILE *file, long &entries, char *why, size_t why_size)
{
    // 1. The size: a whole number of entries.
    if (fseek(file, 0, SEEK_END) != 0) {
        snprintf(why, why_size, "%s", strerror(errno));
        return false;
    }
    const long size = ftell(file);
    if (size < 0) {
        snprintf(why, why_size, "%s", strerror(errno));
        return false;
    }
    if (size % POLYGLOT_ENTRY_SIZE != 0) {
        snprintf(why, why_size, "its size (%ld bytes) is not a whole number of %d-byte entries", size,
                 POLYGLOT_ENTRY_SIZE);
        return false;
    }

    // 2. The keys, read through once: each at least the one before.
    rewind(file);
    entries = size / POLYGLOT_ENTRY_SIZE;
    uint64_t previous = 0;
    unsigned char bytes[POLYGLOT_ENTRY_SIZE];
    for (long k = 0; k < entries; k++) {
        if (fread(bytes, sizeof bytes, 1, file) != 1) {
            snprintf(why, why_size, "%s", ferror(file) ? strerror(errno) : "it ends early");
            return false;
        }
        const uint64_t key = read_big_endian(bytes, 8);
        if (key < previous) {
            snprintf(why, why_size, "its entries are not sorted by key (entry %ld of %ld)", k + 1, entries);
            return false;
        }
        previous = key;
    }
    return true;
}

Move polyglot_move(Position &pos, uint16_t code)
{
    // 1. The squares and the promotion.
    const int from = square_at(code >> 6 & 7, code >> 9 & 7);
    int to = square_at(code & 7, code >> 3 & 7);
    const int promotion = code >> 12 & 7;
    if (promotion > QUEEN)
        return 0;

    // 2. Castling stands as the king taking its own rook: the king's move.
    const int mover = pos.side_to_move;
    if (pos.square_piece[from] == KING && pos.square_color[from] == mover && pos.square_color[to] == mover)
        for (const Castling &castling : castlings)
            if (castling.colour == mover && castling.king_from == from && castling.rook_from == to)
                to = castling.king_to;

    // 3. The generated move with those squares and that promotion, if it is
    // legal.
    char text[6] = {static_cast<char>('a' + (from & 7)),      static_cast<char>('1' + rank_of(from)),
                    static_cast<char>('a' + (to & 7)),        static_cast<char>('1' + rank_of(to)),
                    promotion ? "nbrq"[promotion - 1] : '\0', '\0'};
    const int index = parse_coordinate_move(pos, text);
    if (index < 0)
        return 0;
    const Move m = pos.move_list[index].move;
    const bool promotes = move_flags(m) & MOVE_PROMOTION;
    if (promotes != (promotion != 0) || (promotes && move_promotion(m) != promotion))
        return 0;
    if (!make_move(pos, m))
        return 0;
    take_back(pos);
    return m;
}

Move choose_polyglot_move(FILE *file, long entries, uint64_t seed, Position &pos)
{
    // 1. The position's entries: the legal moves with a weight, each once
    // (the weights of a move listed twice add up), at most
    // BOOK_MAX_CANDIDATES of them in file order.
    const uint64_t key = polyglot_key(pos);
    WeightedMove candidates[BOOK_MAX_CANDIDATES];
    int count = 0;
    uint64_t total = 0;
    PolyglotEntry entry;
    for (long k = first_entry_from(file, entries, key); k < entries; k++) {
        if (!read_entry(file, k, entry) || entry.key != key)
            break;
        const Move m = entry.weight ? polyglot_move(pos, entry.move) : 0;
        if (m == 0)
            continue;
        int c = 0;
        while (c < count && candidates[c].move != m)
            c++;
        if (c == count) {
            if (count == BOOK_MAX_CANDIDATES)
                continue;
            candidates[count++] = {m, 0};
        }
        candidates[c].weight += entry.weight;
        total += entry.weight;
    }

    // 2. A draw by weight.
    if (total == 0)
        return -1;
    uint64_t r = mix(seed ^ key) % total;
    for (int c = 0; c < count; c++) {
        if (r < candidates[c].weight)
            return candidates[c].move;
        r -= candidates[c].weight;
    }
    return -1;
}
