/*
 * Reads and writes algebraic notation by comparing it with the generated moves. Reading first
 * turns the word into a pattern without looking at the board, then counts the legal moves that fit
 * it. Writing scans the same list for rival pieces, to decide how much of the origin to name, and
 * then plays the move to look for check and mate. The generated list may hold illegal moves, so
 * both directions try a move on the board before they count it.
 */
#include "position/san.h"

#include <cstring>

#include "position/attack.h"
#include "position/board.h"
#include "position/makemove.h"
#include "position/movegen.h"

namespace {

// What a word asks for.  -1 in a field means "any".
struct SanPattern {
    int piece = PAWN;
    int from_file = -1;
    int from_row = -1;
    int to = NO_SQUARE;
    int promotion = -1;    // piece code, or -1 for no promotion
    int castle_file = -1;  // the king's landing file: 6 for O-O, 2 for O-O-O
};

// The letters stand in the order of the piece codes from KNIGHT to KING. strchr also finds the
// zero that ends its string, so c itself is tested too.
int piece_of_letter(char c)
{
    const char *p = strchr("NBRQK", c);
    return p && c ? static_cast<int>(p - "NBRQK") + KNIGHT : EMPTY;
}

int promotion_of_letter(char c)
{
    switch (c) {
    case 'N':
    case 'n': return KNIGHT;
    case 'B':
    case 'b': return BISHOP;
    case 'R':
    case 'r': return ROOK;
    case 'Q':
    case 'q': return QUEEN;
    default: return EMPTY;
    }
}

bool is_file(char c) { return c >= 'a' && c <= 'h'; }
bool is_rank(char c) { return c >= '1' && c <= '8'; }
int square_at(char file, char rank) { return (file - 'a') + 8 * ('8' - rank); }

// The length of the word without its trailing check and comment marks.
int core_length(const char *text)
{
    int n = static_cast<int>(strlen(text));
    // Several marks may follow each other: "e8=Q+!" has a core length of 4.
    while (n > 0 && strchr("+#!?", text[n - 1]))
        n--;
    return n;
}

bool read_castling(const char *t, int n, SanPattern &p)
{
    const char o = t[0];
    if (o != 'O' && o != '0')
        return false;
    // Each letter must equal the first, so a mix of O and 0 is refused.
    if (n == 3 && t[1] == '-' && t[2] == o) {
        p.castle_file = 6;
        return true;
    }
    if (n == 5 && t[1] == '-' && t[2] == o && t[3] == '-' && t[4] == o) {
        p.castle_file = 2;
        return true;
    }
    return false;
}

// Piece moves: letter, optional file and/or rank of origin, optional 'x',
// destination square.
bool read_piece_move(const char *t, int n, SanPattern &p)
{
    p.piece = piece_of_letter(t[0]);
    if (p.piece == EMPTY || n < 3 || !is_file(t[n - 2]) || !is_rank(t[n - 1]))
        return false;
    // The destination is read from the end first, so whatever lies between it and the piece letter
    // can only be origin or 'x'. In "Nbd2" the target is d2 (51) and the b gives from_file 1.
    p.to = square_at(t[n - 2], t[n - 1]);
    int i = 1;
    const int end = n - 2;
    if (i < end && is_file(t[i]))
        p.from_file = t[i++] - 'a';
    if (i < end && is_rank(t[i]))
        p.from_row = '8' - t[i++];
    // The 'x' is skipped without being recorded, so "Nxd2" also fits a knight move to an empty d2.
    if (i < end && t[i] == 'x')
        i++;
    return i == end;
}

// Pawn moves: "e4", "exd5", each optionally followed by a promotion
// ("e8=Q", "e8Q", "exd8=n").
bool read_pawn_move(const char *t, int n, SanPattern &p)
{
    p.piece = PAWN;
    // With '=' the rank stands one place further back: "e8=Q" has n = 4 and "e8Q" has n = 3, yet
    // both test t[1] and both leave n = 2.
    if (n >= 3 && promotion_of_letter(t[n - 1]) != EMPTY && is_rank(t[n - 2 - (t[n - 2] == '=')])) {
        p.promotion = promotion_of_letter(t[n - 1]);
        n -= t[n - 2] == '=' ? 2 : 1;
    }
    if (n == 2 && is_file(t[0]) && is_rank(t[1])) {
        p.to = square_at(t[0], t[1]);
        // A pawn that does not capture stays on its file, so "e4" cannot fit a capture from d3 or
        // f3.
        p.from_file = t[0] - 'a';
        return true;
    }
    if (n == 4 && is_file(t[0]) && t[1] == 'x' && is_file(t[2]) && is_rank(t[3])) {
        p.to = square_at(t[2], t[3]);
        p.from_file = t[0] - 'a';
        return t[0] != t[2];
    }
    return false;
}

bool read_pattern(const char *text, SanPattern &p)
{
    const int n = core_length(text);
    if (n < 2)
        return false;
    // The piece reader may fail with fields already set, but only after an upper-case piece
    // letter, which the pawn reader refuses, so no leftover reaches a pattern that is used.
    return read_castling(text, n, p) || read_piece_move(text, n, p) || read_pawn_move(text, n, p);
}

bool fits(const Position &pos, const SanPattern &p, Move m)
{
    const int from = move_from(m), to = move_to(m), flags = move_flags(m);
    // The side comes from the direction of the move, so both the king's move and the king taking
    // its rook fit.
    if (p.castle_file >= 0)
        return (flags & MOVE_CASTLE) && (castling_slot(m) & 1) == (p.castle_file == 2);
    if ((flags & MOVE_CASTLE) || pos.square_piece[from] != p.piece || to != p.to)
        return false;
    if ((p.from_file >= 0 && file_of(from) != p.from_file) || (p.from_row >= 0 && row_of(from) != p.from_row))
        return false;
    if (p.piece == PAWN && file_of(from) != file_of(to) && !(flags & MOVE_CAPTURE))
        return false;
    // A promotion must be named: for a bare "e8" p.promotion is -1, which equals no piece code, so
    // none of the four fits.
    if (flags & MOVE_PROMOTION)
        return move_promotion(m) == p.promotion;
    return p.promotion < 0;
}

}  // namespace

bool is_legal_move(Position &pos, Move move)
{
    // Only a move that was made is taken back; a refused one returns at once.
    if (!make_move(pos, move))
        return false;
    take_back(pos);
    return true;
}

SanResult parse_san(Position &pos, const char *text, Move &move)
{
    SanPattern p;
    if (!read_pattern(text, p))
        return SAN_NOT_SAN;
    generate_moves(pos);
    int found = 0;
    for (int i = pos.ply_first_move[pos.search_ply]; i < pos.ply_first_move[pos.search_ply + 1]; i++) {
        const Move m = pos.move_list[i].move;
        if (fits(pos, p, m) && is_legal_move(pos, m)) {
            // With several matches the last one stays in move; with none, move is left untouched.
            move = m;
            found++;
        }
    }
    return found == 0 ? SAN_NO_MOVE : found == 1 ? SAN_FOUND : SAN_AMBIGUOUS;
}

void write_san(Position &pos, Move move, char *text)
{
    const int from = move_from(move), to = move_to(move), flags = move_flags(move);
    const int piece = pos.square_piece[from];
    int len = 0;
    // The end index of this ply's list is also the start index that the reply loop reads one ply
    // up.
    generate_moves(pos);
    if (flags & MOVE_CASTLE) {
        strcpy(text, castling_slot(move) & 1 ? "O-O-O" : "O-O");
        len = static_cast<int>(strlen(text));
    } else if (piece == PAWN) {
        if (flags & MOVE_CAPTURE) {
            text[len++] = static_cast<char>('a' + file_of(from));
            text[len++] = 'x';
        }
    } else {
        text[len++] = piece_letters[piece];
        // Other legal moves of the same kind of piece to the same square
        // decide how much of the origin is named: the file if it tells
        // them apart, else the rank, else both.
        bool rivals = false, same_file = false, same_row = false;
        for (int i = pos.ply_first_move[pos.search_ply]; i < pos.ply_first_move[pos.search_ply + 1]; i++) {
            const Move m = pos.move_list[i].move;
            const int f = move_from(m);
            // Legality is tried last, after the cheap tests; a rival that may not legally move
            // there, such as a pinned one, adds nothing to the text.
            if (m == move || f == from || move_to(m) != to || pos.square_piece[f] != piece ||
                (move_flags(m) & MOVE_CASTLE) || !is_legal_move(pos, m))
                continue;
            rivals = true;
            same_file = same_file || file_of(f) == file_of(from);
            same_row = same_row || row_of(f) == row_of(from);
        }
        // With queens on h4, e4 and h1 that can all reach e1, the one on h4 shares its row with
        // one and its file with the other, so both parts are written: "Qh4e1".
        if (rivals && (!same_file || same_row))
            text[len++] = static_cast<char>('a' + file_of(from));
        if (rivals && same_file)
            text[len++] = static_cast<char>('8' - row_of(from));
        if (flags & MOVE_CAPTURE)
            text[len++] = 'x';
    }
    if (!(flags & MOVE_CASTLE)) {
        text[len++] = static_cast<char>('a' + file_of(to));
        text[len++] = static_cast<char>('8' - row_of(to));
        if (flags & MOVE_PROMOTION) {
            text[len++] = '=';
            text[len++] = piece_letters[move_promotion(move)];
        }
    }

    // Check and mate: the reply list one ply up.
    if (make_move(pos, move)) {
        // The side to move is now the opponent. Without check no mark is written, so stalemate
        // looks like a quiet move.
        if (side_in_check(pos, pos.side_to_move)) {
            generate_moves(pos);
            bool reply = false;
            for (int i = pos.ply_first_move[pos.search_ply]; i < pos.ply_first_move[pos.search_ply + 1] && !reply; i++)
                reply = is_legal_move(pos, pos.move_list[i].move);
            text[len++] = reply ? '+' : '#';
        }
        take_back(pos);
    }
    text[len] = '\0';
}
