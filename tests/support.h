// Helpers shared by the in-process tests.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cstring>
#include <istream>
#include <sstream>
#include <string>
#include <vector>

#include "position/board.h"
#include "position/fen.h"
#include "position/hash.h"
#include "position/makemove.h"
#include "position/movegen.h"

// The position the in-process tests work on: the engine's own game in the
// folders whose tests drive the front ends (they link them), else one of
// the tests' own.
#ifdef VEXA_TESTS_FRONTEND
#include "frontend/game.h"
inline Position &pos = engine.pos;
#else
inline Position test_position;
inline Position &pos = test_position;
#endif

// Sets up a position from FEN text as the front ends do: the game started
// from the text, the moves of ply 0 generated.
inline void load_position(const char *fen)
{
    set_position(pos, fen);
    pos.search_ply = 0;
    generate_moves(pos);
}

// The square a name such as "e4" stands for (a8 = 0 .. h1 = 63); reads two characters.
inline int square_of(const char *name) { return (name[0] - 'a') + 8 * ('8' - name[1]); }

// The generated move of ply 0 that coordinate text names (no promotion letter: a queen), or 0.
inline Move find_root_move(const char *text)
{
    const int from = square_of(text), to = square_of(text + 2);
    int promotion = QUEEN;
    if (strlen(text) > 4)
        promotion = static_cast<int>(strchr("pnbrqk", text[4]) - "pnbrqk");
    for (int i = pos.ply_first_move[0]; i < pos.ply_first_move[1]; i++) {
        const Move m = pos.move_list[i].move;
        if (move_from(m) == from && move_to(m) == to &&
            (!(move_flags(m) & MOVE_PROMOTION) || move_promotion(m) == promotion))
            return m;
    }
    return 0;
}

// True when the move is one of the ply-0 moves (generated afresh) and
// make_move accepts it; the position and its search ply are as before.
inline bool is_legal_root_move(Move m)
{
    if (m == 0)
        return false;
    const int saved_ply = pos.search_ply;
    pos.search_ply = 0;
    generate_moves(pos);
    bool listed = false;
    for (int i = pos.ply_first_move[0]; i < pos.ply_first_move[1]; i++)
        listed = listed || pos.move_list[i].move == m;
    bool legal = false;
    if (listed && make_move(pos, m)) {
        take_back(pos);
        legal = true;
    }
    pos.search_ply = saved_ply;
    return legal;
}

// Plays a move of the game as the front ends do: make_move, back to ply 0, the new moves generated.
inline bool play(const char *text)
{
    const Move m = find_root_move(text);
    if (!m || !make_move(pos, m))
        return false;
    pos.search_ply = 0;
    generate_moves(pos);
    return true;
}

// Everything make_move and take_back may touch, apart from the undo stack.
struct BoardSnapshot {
    std::array<int, 64> color;
    std::array<int, 64> piece;
    int side, waiting, rights, ep, clock, hash, sply, gply;
    bool operator==(const BoardSnapshot &) const = default;
};

// The board and game state as they stand now.
inline BoardSnapshot board_snapshot()
{
    BoardSnapshot s{};
    std::memcpy(s.color.data(), pos.square_color, sizeof pos.square_color);
    std::memcpy(s.piece.data(), pos.square_piece, sizeof pos.square_piece);
    s.side = pos.side_to_move;
    s.waiting = pos.side_waiting;
    s.rights = pos.castle_rights;
    s.ep = pos.ep_square;
    s.clock = pos.halfmove_clock;
    s.hash = pos.position_hash;
    s.sply = pos.search_ply;
    s.gply = pos.game_ply;
    return s;
}

// What a call prints on standard output.
template <typename Call>
std::string printed_by(Call &&call)
{
    testing::internal::CaptureStdout();
    call();
    return testing::internal::GetCapturedStdout();
}

// The FEN text of each line of a suite file (what comes before the first ';'), blank lines left out.
inline std::vector<std::string> suite_fens(std::istream &suite)
{
    std::vector<std::string> fens;
    std::string line;
    while (std::getline(suite, line))
        if (!line.empty())
            fens.push_back(line.substr(0, line.find(';')));
    return fens;
}

// The same position with the colours exchanged, as FEN text of four fields:
// the ranks in reverse order, the letters in the other case, the other side
// to move, the castling rights of the other colour (in the order KQkq) and
// the en-passant square on the other side of the board.  The move counters
// are left out.
inline std::string mirror_fen(const std::string &fen)
{
    const auto swap_case = [](char c) {
        const unsigned char u = static_cast<unsigned char>(c);
        return static_cast<char>(std::isupper(u) ? std::tolower(u) : std::toupper(u));
    };
    std::istringstream in(fen);
    std::string board, side, castling, ep;
    in >> board >> side >> castling >> ep;

    std::vector<std::string> ranks;
    std::string rank;
    std::istringstream board_in(board);
    while (std::getline(board_in, rank, '/'))
        ranks.push_back(rank);
    std::string mirrored;
    for (auto it = ranks.rbegin(); it != ranks.rend(); ++it) {
        if (!mirrored.empty())
            mirrored += '/';
        for (char c : *it)
            mirrored += swap_case(c);
    }

    std::string mirrored_castling;
    for (char c : std::string("KQkq"))
        if (castling.find(swap_case(c)) != std::string::npos)
            mirrored_castling += c;
    if (mirrored_castling.empty())
        mirrored_castling += '-';

    std::string mirrored_ep(ep.empty() ? std::string(1, '-') : ep);
    if (mirrored_ep.size() == 2)
        mirrored_ep[1] = static_cast<char>('9' - (mirrored_ep[1] - '0'));

    mirrored += side == "w" ? " b " : " w ";
    mirrored += mirrored_castling;
    mirrored += ' ';
    mirrored += mirrored_ep;
    return mirrored;
}
