#include "position/fen.h"

#include <cstdio>
#include <cstring>

#include "position/board.h"
#include "position/hash.h"

namespace {

void put_piece(Position &pos, int sq, int colour, int piece)
{
    // parse_fen caps its square counter at 64, so surplus letters arrive here as 64 and must not
    // reach the arrays.
    if (sq < 0 || sq > 63)
        return;
    // Row 0 is the eighth rank. The caller has already advanced its counter, so a dropped pawn
    // leaves an empty square and the pieces after it keep their places.
    if (piece == PAWN && row_of(sq) == (colour == WHITE ? 0 : 7))
        return;
    pos.square_color[sq] = colour;
    pos.square_piece[sq] = piece;
}

int piece_of_letter(char c)
{
    // strchr also finds the terminating zero, which would give index 6, one past KING; testing c
    // turns that case into EMPTY.
    const char *p = strchr(piece_letters, c);
    return p && c ? static_cast<int>(p - piece_letters) : EMPTY;
}

bool holds(const Position &pos, int sq, int colour, int piece)
{
    return pos.square_color[sq] == colour && pos.square_piece[sq] == piece;
}

// A right survives only while its king and rook stand on their home squares;
// castling moves the rook without looking at it.
void drop_unsupported_rights(Position &pos)
{
    for (const Castling &c : pos.castling)
        if (!holds(pos, c.king_from, c.colour, KING) || !holds(pos, c.rook_from, c.colour, ROOK))
            pos.castle_rights &= ~c.right;
}

// The castling field's letters, White's in capitals: K and Q for the king's
// and the queen's side, or the file of the rook (Shredder-FEN and X-FEN).
// Standard chess reads K and Q as the castlings of the initial position
// only, as it always has: a right whose king or rook is elsewhere is
// dropped by set_position.  Chess960 reads them as castling with the
// outermost rook on that side of the king, and a file letter names the
// rook itself, either way.
void grant_castling(Position &pos, char letter)
{
    const int colour = letter >= 'a' ? BLACK : WHITE;
    const char lower = static_cast<char>(letter >= 'a' ? letter : letter + 32);
    const int rank_start = colour == WHITE ? 56 : 0;
    int king = NO_SQUARE;
    for (int sq = rank_start; sq < rank_start + 8; sq++)
        if (holds(pos, sq, colour, KING))
            king = sq;
    int rook = NO_SQUARE;
    if (lower == 'k' || lower == 'q') {
        const int slot = colour * 2 + (lower == 'q');
        if (!pos.chess960 || king == NO_SQUARE || king == standard_castlings[slot].king_from) {
            // A rook at home wins (it is the outermost); else the right
            // stays with the standard slot, to be dropped.
            pos.castle_rights |= standard_castlings[slot].right;
            if (!pos.chess960 || king == NO_SQUARE || holds(pos, standard_castlings[slot].rook_from, colour, ROOK))
                return;
        }
        const int step = lower == 'k' ? -1 : 1;
        for (int sq = lower == 'k' ? rank_start + 7 : rank_start; sq != king && rook == NO_SQUARE; sq += step)
            if (holds(pos, sq, colour, ROOK))
                rook = sq;
    } else {
        rook = rank_start + (lower - 'a');
        if (!holds(pos, rook, colour, ROOK))
            rook = NO_SQUARE;
    }
    if (king == NO_SQUARE || rook == NO_SQUARE || rook == king)
        return;
    const Castling c = castling_between(colour, king, rook);
    const int slot = colour * 2 + (c.right == CASTLE_WHITE_QUEEN || c.right == CASTLE_BLACK_QUEEN);
    pos.castling[slot] = c;
    pos.castle_rights |= c.right;
}

// The letter write_fen gives a castling: K or Q (k or q) when reading it
// back finds the same rook, else the rook's file.
char castling_letter(const Position &pos, const Castling &c)
{
    bool outermost = !c.king_takes_rook;
    if (c.king_takes_rook && pos.chess960) {
        // No other rook of the side further out on the rank.
        const int rank_start = c.colour == WHITE ? 56 : 0;
        const bool king_side = c.rook_from > c.king_from;
        outermost = true;
        for (int sq = king_side ? c.rook_from + 1 : rank_start; sq < (king_side ? rank_start + 8 : c.rook_from); sq++)
            outermost = outermost && !holds(pos, sq, c.colour, ROOK);
    }
    const bool king_side = c.right == CASTLE_WHITE_KING || c.right == CASTLE_BLACK_KING;
    const char letter = outermost ? (king_side ? 'K' : 'Q') : static_cast<char>('A' + file_of(c.rook_from));
    return c.colour == WHITE ? letter : static_cast<char>(letter + 32);
}

// The en-passant square must be one a pawn of the side waiting has just
// passed over: empty, its start square empty, the pawn standing in front.
void drop_unsupported_ep_square(Position &pos)
{
    int e = pos.ep_square;
    bool ok = false;
    // With White to move and e = 20 (e6), the start square is 12 (e7) and the black pawn must
    // stand on 28 (e5).
    if (pos.side_to_move == WHITE && e >= 16 && e <= 23)
        ok = pos.square_color[e] == EMPTY && pos.square_color[e - 8] == EMPTY && holds(pos, e + 8, BLACK, PAWN);
    else if (pos.side_to_move == BLACK && e >= 40 && e <= 47)
        ok = pos.square_color[e] == EMPTY && pos.square_color[e + 8] == EMPTY && holds(pos, e - 8, WHITE, PAWN);
    // A side of -1 matches neither branch, so without a side to move the square is dropped too.
    if (!ok)
        pos.ep_square = NO_SQUARE;
}

// The pieces of the initial position on their squares, White to move with
// all four castling rights and no en-passant square.
bool is_initial_position(const Position &pos)
{
    static const char back_rank[] = {ROOK, KNIGHT, BISHOP, QUEEN, KING, BISHOP, KNIGHT, ROOK};
    for (int sq = 0; sq < 64; sq++) {
        const int row = sq / 8, column = sq % 8;
        const int colour = row < 2 ? BLACK : row > 5 ? WHITE : EMPTY;
        const int piece = row == 1 || row == 6 ? PAWN : row == 0 || row == 7 ? back_rank[column] : EMPTY;
        // On the four middle rows the colour alone decides; the piece is compared only where one
        // is expected.
        if (pos.square_color[sq] != colour || (colour != EMPTY && pos.square_piece[sq] != piece))
            return false;
    }
    return pos.side_to_move == WHITE && pos.castle_rights == CASTLE_ALL_RIGHTS && pos.ep_square == NO_SQUARE;
}

}  // namespace

void parse_fen(Position &pos, const char *text)
{
    const size_t n = strlen(text);
    size_t i = 0;

    // 1. Empty the board.
    for (int sq = 0; sq < 64; sq++) {
        pos.square_color[sq] = EMPTY;
        pos.square_piece[sq] = EMPTY;
    }

    // 2. Board field, counted straight through from a8; '/' is skipped.
    int sq = 0;
    while (i < n) {
        char c = text[i++];
        if (piece_of_letter(c) != EMPTY) {
            put_piece(pos, sq++, WHITE, piece_of_letter(c));
        } else if (c >= 'a' && c <= 'z' && piece_of_letter(static_cast<char>(c - 32)) != EMPTY) {
            put_piece(pos, sq++, BLACK, piece_of_letter(static_cast<char>(c - 32)));
        } else if (c >= '1' && c <= '8') {
            sq += c - '0';
        } else if (c != '/') {
            break;
        }
        if (sq > 64)
            sq = 64;
    }

    // 3. Side field: the last of a run of 'w' and 'b' decides.
    pos.side_to_move = -1;
    pos.side_waiting = -1;
    while (i < n) {
        char c = text[i++];
        if (c == 'w') {
            pos.side_to_move = WHITE;
            pos.side_waiting = BLACK;
        } else if (c == 'b') {
            pos.side_to_move = BLACK;
            pos.side_waiting = WHITE;
        } else {
            break;
        }
    }

    // 4. Castling field (see grant_castling).  A small file letter followed
    // by a digit is an en-passant square: the field ends there, as it
    // always did.
    pos.castle_rights = 0;
    set_standard_castlings(pos);
    while (i < n) {
        char c = text[i++];
        const bool file_letter = (c >= 'A' && c <= 'H') || (c >= 'a' && c <= 'h');
        if (c == 'K' || c == 'Q' || c == 'k' || c == 'q' ||
            (file_letter && !(c >= 'a' && i < n && text[i] >= '1' && text[i] <= '8')))
            grant_castling(pos, c);
        else if (c != '-')
            break;
    }
    set_castle_rights_mask(pos);

    // 5. En-passant field: a file letter, then a rank digit.
    pos.ep_square = NO_SQUARE;
    int value = NO_SQUARE;
    while (i < n) {
        char c = text[i++];
        if (c >= 'a' && c <= 'h') {
            value = c - 'a';
            pos.ep_square = value;
        } else if (c >= '1' && c <= '7') {
            value += (8 - (c - '0')) * 8;
            pos.ep_square = value;
        } else if (c != '8' && c != '-') {
            break;
        }
    }
    if (pos.ep_square < 0 || pos.ep_square > 63)
        pos.ep_square = NO_SQUARE;
    sync_board_state(pos);
}

void set_position(Position &pos, const char *text)
{
    parse_fen(pos, text);
    drop_unsupported_rights(pos);
    drop_unsupported_ep_square(pos);
    // This has to follow the two drops: the initial board with a stray "e6" loses that square
    // first and still counts as the initial position.
    pos.game_from_initial_position = is_initial_position(pos);
    pos.halfmove_clock = 0;
    pos.search_ply = 0;
    pos.game_ply = 0;
    // parse_fen has already synced the board, but dropping the en-passant square changes the key,
    // so it is worked out again.
    compute_hash(pos);
    pos.ply_first_move[0] = 0;
}

void write_fen(const Position &pos, char *line)
{
    int len = 0;
    int empty_run = 0;
    for (int sq = 0; sq < 64; sq++) {
        if (pos.square_color[sq] == EMPTY) {
            empty_run++;
        } else {
            if (empty_run)
                line[len++] = static_cast<char>('0' + empty_run);
            empty_run = 0;
            char letter = piece_letters[pos.square_piece[sq]];
            line[len++] = pos.square_color[sq] == WHITE ? letter : static_cast<char>(letter + 32);
        }
        if ((sq & 7) == 7) {
            if (empty_run)
                line[len++] = static_cast<char>('0' + empty_run);
            empty_run = 0;
            if (sq != 63)
                line[len++] = '/';
        }
    }
    line[len++] = ' ';
    line[len++] = pos.side_to_move == WHITE ? 'w' : 'b';
    line[len++] = ' ';
    if (pos.castle_rights == 0)
        line[len++] = '-';
    for (const Castling &c : pos.castling)
        if (pos.castle_rights & c.right)
            line[len++] = castling_letter(pos, c);
    line[len++] = ' ';
    line[len] = '\0';
    snprintf(line + len, FEN_TEXT_SIZE - len, "%s %d %d",
             pos.ep_square == NO_SQUARE ? "-" : square_names[pos.ep_square], pos.halfmove_clock, pos.game_ply / 2 + 1);
}
