#include "position/verify.h"

#include <cstring>

#include "position/attack.h"
#include "position/board.h"
#include "position/fen.h"
#include "position/hash.h"
#include "position/piecevalues.h"

// Starts from the attackers, not from the target, and reads only the two arrays, so a wrong square
// set cannot affect its answer.
bool is_attacked_by_scan(const Position &pos, int target, int side)
{
    for (int s = 0; s < 64; s++) {
        if (pos.square_color[s] != side)
            continue;
        const int piece = pos.square_piece[s];
        if (piece == PAWN) {
            const int file = file_of(s);
            if (side == WHITE) {
                // The file test stops a capture from wrapping round the edge: for a white pawn on
                // a4 (32), s - 9 is 23, which is h6, and file 0 rules it out. Results off the
                // board need no test, as they equal no target in 0..63.
                if ((file != 0 && target == s - 9) || (file != 7 && target == s - 7))
                    return true;
            } else {
                if ((file != 0 && target == s + 7) || (file != 7 && target == s + 9))
                    return true;
            }
            continue;
        }
        for (int k = 0; k < piece_offset_count[piece]; k++) {
            int sq = step_square(s, piece_offsets[piece][k]);
            while (sq >= 0) {
                if (sq == target)
                    return true;
                // Tested after the target, so an occupied target still counts as attacked,
                // whatever its colour. A piece that does not slide stops here after one step.
                if (pos.square_color[sq] != EMPTY || !piece_slides[piece])
                    break;
                sq = step_square(sq, piece_offsets[piece][k]);
            }
        }
    }
    return false;
}

namespace {

// The king on the lowest square, found by walking the board; no king counts
// as check.
bool king_attacked_by_scan(const Position &pos, int side)
{
    for (int sq = 0; sq < 64; sq++)
        if (pos.square_piece[sq] == KING && pos.square_color[sq] == side)
            return is_attacked_by_scan(pos, sq, side ^ 1);
    return true;
}

// The square sets and counts against a fresh walk over the arrays.
bool piece_sets_match_board(const Position &pos)
{
    for (int c = 0; c < 2; c++) {
        SquareSet colour_set = 0;
        for (int p = 0; p < 6; p++) {
            SquareSet set = 0;
            int count = 0;
            for (int sq = 0; sq < 64; sq++)
                if (pos.square_color[sq] == c && pos.square_piece[sq] == p) {
                    set |= SquareSet{1} << sq;
                    count++;
                }
            // Sets and counts are stored separately, so each is compared on its own.
            if (set != pos.piece_squares[c][p] || count != pos.piece_count[c][p])
                return false;
            colour_set |= set;
        }
        if (colour_set != pos.colour_squares[c])
            return false;
    }
    return true;
}

bool piece_square_sums_match_board(const Position &pos)
{
    int sum[2] = {0, 0}, material[2] = {0, 0};
    for (int sq = 0; sq < 64; sq++) {
        const int c = pos.square_color[sq];
        // Must come before the sums: EMPTY is 6 and would index past their two entries.
        if (c == EMPTY)
            continue;
        sum[c] += piece_square_values.value[c][pos.square_piece[sq]][sq];
        material[c] += piece_square_values.material[pos.square_piece[sq]];
    }
    for (int c = 0; c < 2; c++)
        if (sum[c] != pos.piece_square_sum[c] || material[c] != pos.piece_material_sum[c])
            return false;
    return true;
}

}  // namespace

bool board_is_consistent(const Position &pos, const char **why)
{
    const char *fault = nullptr;
    for (int sq = 0; sq < 64 && !fault; sq++) {
        const int c = pos.square_color[sq], p = pos.square_piece[sq];
        // EMPTY is 6, so a plain range test would let colours 2 to 5 through; the extra BLACK test
        // refuses them. Later checks use these codes as array indices.
        if ((c == EMPTY) != (p == EMPTY) || c < 0 || c > EMPTY || (c != EMPTY && c > BLACK) || p < 0 || p > EMPTY)
            fault = "board arrays disagree";
    }
    // The counters and fields come before anything computed from them: the
    // fresh hash indexes its keys by the en-passant square.  The history may
    // use the spare record too (the game-end test tries a move in a game
    // that has used all the others).
    if (!fault &&
        (pos.game_ply < 0 || pos.game_ply > UNDO_STACK_SIZE + 1 || pos.search_ply < 0 || pos.search_ply > pos.game_ply))
        fault = "ply counters out of range";
    if (!fault && (pos.halfmove_clock < 0 || pos.halfmove_clock > pos.game_ply))
        fault = "fifty-move count exceeds the history";
    if (!fault && (pos.ep_square < -1 || pos.ep_square > 63))
        fault = "en-passant square out of range";
    if (!fault && (pos.castle_rights < 0 || pos.castle_rights > CASTLE_ALL_RIGHTS))
        fault = "castling rights out of range";
    // With no side to move both fields are -1. That case is separate because -1 ^ 1 gives -2.
    if (!fault && (pos.side_to_move < -1 || pos.side_to_move > BLACK ||
                   pos.side_waiting != (pos.side_to_move < 0 ? -1 : pos.side_to_move ^ 1)))
        fault = "side to move and side waiting disagree";
    if (!fault && !piece_sets_match_board(pos))
        fault = "square sets or piece counts differ from the board";
    if (!fault && !piece_square_sums_match_board(pos))
        fault = "piece-square or material sums differ from a fresh computation";
    if (!fault && pos.board_key != hash_of_position(pos))
        fault = "board key differs from a fresh computation";
    for (int sq = 0; sq < 64 && !fault; sq++)
        for (int side = 0; side < 2; side++)
            if (is_attacked(pos, sq, side) != is_attacked_by_scan(pos, sq, side))
                fault = "attack test disagrees with the plain scan";
    for (int side = 0; side < 2 && !fault; side++)
        if (side_in_check(pos, side) != king_attacked_by_scan(pos, side))
            fault = "check test disagrees with the plain scan";
    // Written on success too, as null, so no reason from an earlier call remains.
    if (why)
        *why = fault;
    return fault == nullptr;
}

bool position_is_consistent(const Position &pos, const char **why)
{
    // The reason is already in why here.
    if (!board_is_consistent(pos, why))
        return false;
    if (pos.position_hash == hash_of_position(pos))
        return true;
    if (why)
        *why = "hash differs from a fresh computation";
    return false;
}

namespace {

// The FEN fields the check reads: the board, the side, castling, en
// passant and the two counters, each as its start and length.
constexpr int FEN_FIELDS_READ = 6;

struct FenFields {
    const char *text;
    const char *start[FEN_FIELDS_READ];
    int length[FEN_FIELDS_READ];
    int count;
};

bool is_fen_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

FenFields split_fen(const char *text)
{
    FenFields f{};
    f.text = text;
    const char *p = text;
    while (f.count < FEN_FIELDS_READ) {
        while (is_fen_blank(*p))
            p++;
        if (!*p)
            break;
        f.start[f.count] = p;
        while (*p && !is_fen_blank(*p))
            p++;
        f.length[f.count] = static_cast<int>(p - f.start[f.count]);
        f.count++;
    }
    return f;
}

bool field_is(const FenFields &f, int k, const char *word)
{
    return f.length[k] == static_cast<int>(strlen(word)) && !memcmp(f.start[k], word, strlen(word));
}

// Eight ranks of eight squares, each a piece letter or a count of empty
// squares; no pawn on the first or last rank.
const char *board_field_fault(const char *board, int length)
{
    int rank = 0, file = 0;
    for (int i = 0; i < length; i++) {
        const char c = board[i];
        if (c == '/') {
            if (file != 8 || rank == 7)
                return "the board field is not eight ranks of eight squares";
            rank++;
            file = 0;
        } else if (c >= '1' && c <= '8') {
            file += c - '0';
        } else if (c && strchr("pnbrqkPNBRQK", c)) {
            if ((c == 'p' || c == 'P') && (rank == 0 || rank == 7))
                return "a pawn on the first or last rank";
            file++;
        } else {
            return "an unknown letter in the board field";
        }
        if (file > 8)
            return "the board field is not eight ranks of eight squares";
    }
    if (rank != 7 || file != 8)
        return "the board field is not eight ranks of eight squares";
    return nullptr;
}

const char *castling_field_fault(const char *field, int length)
{
    if (length == 1 && field[0] == '-')
        return nullptr;
    for (int i = 0; i < length; i++)
        if (!strchr("KQkqABCDEFGHabcdefgh", field[i]) || !field[i])
            return "an unknown letter in the castling field";
    return nullptr;
}

// "-" or the square behind a pawn of the side that just moved: the third
// rank when Black is to move, the sixth when White is.
const char *ep_field_fault(const char *field, int length, bool white_to_move)
{
    if (length == 1 && field[0] == '-')
        return nullptr;
    if (length != 2 || field[0] < 'a' || field[0] > 'h' || field[1] != (white_to_move ? '6' : '3'))
        return "a bad en-passant square";
    return nullptr;
}

bool all_digits(const char *field, int length)
{
    for (int i = 0; i < length; i++)
        if (field[i] < '0' || field[i] > '9')
            return false;
    return true;
}

// The fields as text, in order; nullptr when the text is well formed.
const char *fen_text_fault(const FenFields &f)
{
    if (f.count == 0)
        return "no board field";
    if (f.start[0] != f.text)
        return "blanks before the board field";
    if (const char *fault = board_field_fault(f.start[0], f.length[0]))
        return fault;
    if (f.count < 2 || (!field_is(f, 1, "w") && !field_is(f, 1, "b")))
        return "no side to move";
    if (f.count > 2)
        if (const char *fault = castling_field_fault(f.start[2], f.length[2]))
            return fault;
    if (f.count > 3)
        if (const char *fault = ep_field_fault(f.start[3], f.length[3], field_is(f, 1, "w")))
            return fault;
    for (int k = 4; k < f.count; k++)
        if (!all_digits(f.start[k], f.length[k]))
            return "a move counter that is no number";
    return nullptr;
}

}  // namespace

bool fen_position_can_occur(const char *text, bool chess960, const char **reason)
{
    // 1. The text: fields and their letters.
    const FenFields fields = split_fen(text);
    const char *fault = fen_text_fault(fields);

    // 2. The position as the reader takes it.  What the reader keeps of the
    // castling and en-passant fields, set_position must keep too: it drops
    // only what the board cannot support.
    Position pos;
    pos.chess960 = chess960;
    if (!fault) {
        parse_fen(pos, text);
        const int rights = pos.castle_rights, ep_square = pos.ep_square;
        set_position(pos, text);
        if (pos.piece_count[WHITE][KING] != 1 || pos.piece_count[BLACK][KING] != 1)
            fault = "not one king a side";
        else if (pos.castle_rights != rights)
            fault = "castling rights without their king and rook";
        else if (pos.ep_square != ep_square)
            fault = "an en-passant square with no pawn that has just moved two squares";
        else if (side_in_check(pos, pos.side_waiting))
            fault = "the side not to move is in check";
    }
    if (reason)
        *reason = fault;
    return !fault;
}
