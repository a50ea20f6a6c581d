#include "position/fen.h"

#include <cstdio>
#include <cstring>

#include "position/board.h"
#include "position/hash.h"

namespace {

void put_piece(Position &pos, int sq, int colour, int piece)
{
    if (sq < 0 || sq > 63)
        return;
    if (piece == PAWN && row_of(sq) == (colour == WHITE ? 0 : 7))
        return;
    pos.square_color[sq] = colour;
    pos.square_piece[sq] = piece;
}

int piece_of_letter(char c)
{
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
    for (const Castling &c : castlings)
        if (!holds(pos, c.king_from, c.colour, KING) || !holds(pos, c.rook_from, c.colour, ROOK))
            pos.castle_rights &= ~c.right;
}

// The en-passant square must be one a pawn of the side waiting has just
// passed over: empty, its start square empty, the pawn standing in front.
void drop_unsupported_ep_square(Position &pos)
{
    int e = pos.ep_square;
    bool ok = false;
    if (pos.side_to_move == WHITE && e >= 16 && e <= 23)
        ok = pos.square_color[e] == EMPTY && pos.square_color[e - 8] == EMPTY && holds(pos, e + 8, BLACK, PAWN);
    else if (pos.side_to_move == BLACK && e >= 40 && e <= 47)
        ok = pos.square_color[e] == EMPTY && pos.square_color[e + 8] == EMPTY && holds(pos, e - 8, WHITE, PAWN);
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

    // 4. Castling field.
    pos.castle_rights = 0;
    while (i < n) {
        char c = text[i++];
        if (c == 'K')
            pos.castle_rights |= CASTLE_WHITE_KING;
        else if (c == 'Q')
            pos.castle_rights |= CASTLE_WHITE_QUEEN;
        else if (c == 'k')
            pos.castle_rights |= CASTLE_BLACK_KING;
        else if (c == 'q')
            pos.castle_rights |= CASTLE_BLACK_QUEEN;
        else if (c != '-')
            break;
    }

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
    pos.game_from_initial_position = is_initial_position(pos);
    pos.halfmove_clock = 0;
    pos.search_ply = 0;
    pos.game_ply = 0;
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
    if (pos.castle_rights & CASTLE_WHITE_KING)
        line[len++] = 'K';
    if (pos.castle_rights & CASTLE_WHITE_QUEEN)
        line[len++] = 'Q';
    if (pos.castle_rights & CASTLE_BLACK_KING)
        line[len++] = 'k';
    if (pos.castle_rights & CASTLE_BLACK_QUEEN)
        line[len++] = 'q';
    line[len++] = ' ';
    line[len] = '\0';
    snprintf(line + len, FEN_TEXT_SIZE - len, "%s %d %d",
             pos.ep_square == NO_SQUARE ? "-" : square_names[pos.ep_square], pos.halfmove_clock, pos.game_ply / 2 + 1);
}
