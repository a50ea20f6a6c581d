// In-process sessions for the long-game tests: engine output caught in a
// file, a scripted command stream, and the check that the position is the
// one its move history leads to.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <unistd.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "position/attack.h"
#include "position/board.h"
#include "position/fen.h"
#include "position/makemove.h"
#include "position/movegen.h"
#include "position/movetext.h"
#include "position/verify.h"
#include "support.h"

// Standard output goes to a scratch file between begin() and end(); what the
// engine printed since the last call is read back with take_new().
class OutputCapture {
public:
    OutputCapture()
    {
        char path[] = "/tmp/vexa-longgame-XXXXXX";
        fd_ = mkstemp(path);
        if (fd_ >= 0)
            unlink(path);
    }
    ~OutputCapture()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    bool ok() const { return fd_ >= 0; }

    void begin()
    {
        fflush(stdout);
        saved_stdout_ = dup(1);
        if (ftruncate(fd_, 0) != 0)
            return;
        lseek(fd_, 0, SEEK_SET);
        read_offset_ = 0;
        dup2(fd_, 1);
    }
    // Forgets what was printed so far.
    void reset()
    {
        fflush(stdout);
        if (ftruncate(fd_, 0) == 0)
            lseek(fd_, 0, SEEK_SET);  // standard output shares this offset
        read_offset_ = 0;
    }
    void end()
    {
        fflush(stdout);
        dup2(saved_stdout_, 1);
        close(saved_stdout_);
    }
    std::string take_new()
    {
        fflush(stdout);
        std::string text;
        char buffer[4096];
        ssize_t n;
        while ((n = pread(fd_, buffer, sizeof buffer, read_offset_)) > 0) {
            text.append(buffer, static_cast<size_t>(n));
            read_offset_ += n;
        }
        return text;
    }

private:
    int fd_ = -1;
    int saved_stdout_ = -1;
    off_t read_offset_ = 0;
};

// The engine's state that the replay and the legal-move search overwrite,
// saved before and put back after.
struct EngineState {
    int color[64], piece[64];
    int side_to_move, side_waiting, castle_rights, ep_square, halfmove_clock, position_hash;
    int search_ply, game_ply;
    UndoRecord undo[UNDO_STACK_SIZE + 1];
    int first_move[2];
    ScoredMove root_moves[MOVE_LIST_SIZE];

    void save()
    {
        memcpy(color, pos.square_color, sizeof color);
        memcpy(piece, pos.square_piece, sizeof piece);
        side_to_move = pos.side_to_move;
        side_waiting = pos.side_waiting;
        castle_rights = pos.castle_rights;
        ep_square = pos.ep_square;
        halfmove_clock = pos.halfmove_clock;
        position_hash = pos.position_hash;
        search_ply = pos.search_ply;
        game_ply = pos.game_ply;
        memcpy(undo, pos.undo_stack, sizeof(UndoRecord) * static_cast<size_t>(game_ply + 1));
        first_move[0] = pos.ply_first_move[0];
        first_move[1] = pos.ply_first_move[1];
        memcpy(root_moves, pos.move_list, sizeof(ScoredMove) * static_cast<size_t>(first_move[1]));
    }
    void restore() const
    {
        memcpy(pos.square_color, color, sizeof color);
        memcpy(pos.square_piece, piece, sizeof piece);
        pos.side_to_move = side_to_move;
        pos.side_waiting = side_waiting;
        pos.castle_rights = castle_rights;
        pos.ep_square = ep_square;
        pos.halfmove_clock = halfmove_clock;
        pos.position_hash = position_hash;
        pos.search_ply = search_ply;
        pos.game_ply = game_ply;
        memcpy(pos.undo_stack, undo, sizeof(UndoRecord) * static_cast<size_t>(game_ply + 1));
        pos.ply_first_move[0] = first_move[0];
        pos.ply_first_move[1] = first_move[1];
        memcpy(pos.move_list, root_moves, sizeof(ScoredMove) * static_cast<size_t>(first_move[1]));
        sync_board_state(pos);
    }
};

// One position of the replay of a game's history: replay[0] is
// set_position of the starting FEN, replay[k] is made from replay[k - 1] by
// make_move of the k-th move, with the undo record that move pushed.  A take
// back drops the positions above it, so the replay is always the history
// replayed from the starting text, at the cost of one make_move per ply.
struct ReplayedPosition {
    int color[64], piece[64];
    int side_to_move, side_waiting, castle_rights, ep_square, halfmove_clock, position_hash, game_ply;
    UndoRecord record;  // undo_stack[game_ply - 1] as the replay wrote it

    void take()
    {
        memcpy(color, pos.square_color, sizeof color);
        memcpy(piece, pos.square_piece, sizeof piece);
        side_to_move = pos.side_to_move;
        side_waiting = pos.side_waiting;
        castle_rights = pos.castle_rights;
        ep_square = pos.ep_square;
        halfmove_clock = pos.halfmove_clock;
        position_hash = pos.position_hash;
        game_ply = pos.game_ply;
        if (game_ply > 0)
            record = pos.undo_stack[game_ply - 1];
    }
    // Makes this the engine's position, for the next move of the replay.
    void put(int ply) const
    {
        memcpy(pos.square_color, color, sizeof color);
        memcpy(pos.square_piece, piece, sizeof piece);
        pos.side_to_move = side_to_move;
        pos.side_waiting = side_waiting;
        pos.castle_rights = castle_rights;
        pos.ep_square = ep_square;
        pos.halfmove_clock = halfmove_clock;
        pos.position_hash = position_hash;
        pos.game_ply = ply;
        pos.search_ply = 0;
        sync_board_state(pos);
    }
    // What differs between the engine's position and this one ("" if
    // nothing), the undo records compared with those of the whole replay.
    std::string difference(const std::vector<ReplayedPosition> &replay) const
    {
        if (memcmp(color, pos.square_color, sizeof color) || memcmp(piece, pos.square_piece, sizeof piece))
            return "board";
        if (side_to_move != pos.side_to_move || side_waiting != pos.side_waiting)
            return "side";
        if (castle_rights != pos.castle_rights)
            return "castling rights";
        if (ep_square != pos.ep_square)
            return "en-passant square";
        if (halfmove_clock != pos.halfmove_clock)
            return "fifty-move count";
        if (position_hash != pos.position_hash)
            return "hash";
        if (game_ply != pos.game_ply)
            return "game ply";
        for (int i = 0; i < game_ply; i++)
            if (memcmp(&replay[static_cast<size_t>(i) + 1].record, &pos.undo_stack[i], sizeof(UndoRecord)))
                return "undo record " + std::to_string(i);
        return "";
    }
};

// One random game driven through a front end, one command per step.  The
// front end asks for the next command with next(); before answering, the
// game checks the position the last command left and its output.
class RandomGame {
public:
    enum Frontend { CONSOLE, XBOARD };

    RandomGame(Frontend frontend, unsigned seed, const char *start_fen)
        : frontend_(frontend), random_(seed), start_fen_(start_fen)
    {}

    // The next command (with its line end), or "" when the game is over.
    // `output` is what the engine printed for the previous command.
    std::string next(const std::string &output);

    const std::string &failure() const { return failure_; }
    int max_ply() const { return max_ply_; }
    int bound_refusals() const { return bound_refusals_; }
    int bound_crossings() const { return bound_crossings_; }
    int take_backs() const { return take_backs_; }
    int engine_moves() const { return engine_moves_; }
    bool ended_by_rules() const { return ended_by_rules_; }

private:
    // What the last command must have done.
    enum Expect {
        NOTHING,
        PLAYED,
        REFUSED_GAME_TOO_LONG,
        REFUSED_ILLEGAL,
        TAKEN_BACK,
        ENGINE_TOO_LONG,
        ENGINE_MOVE,
        PERFT_TOO_DEEP,
    };

    bool check(const std::string &output);
    bool fail(const std::string &why)
    {
        failure_ = why + " (ply " + std::to_string(pos.game_ply) + ", step " + std::to_string(steps_) + ")";
        return false;
    }
    std::string pick_command();
    void take_back_history(size_t plies)
    {
        history_.resize(history_.size() - plies);
        if (replay_.size() > history_.size() + 1)
            replay_.resize(history_.size() + 1);
    }
    bool rebuild_from_start();
    void shorten_history();
    bool take_engine_move(const std::string &output);

    Frontend frontend_;
    std::mt19937 random_;
    std::string start_fen_;
    std::vector<Move> history_;  // the moves the engine must hold, oldest first
    std::vector<Move> legal_;    // the legal moves of the current position
    std::vector<ReplayedPosition> replay_;
    bool started_ = false;
    Expect expect_ = NOTHING;
    std::string last_command_;
    std::string failure_;
    int steps_ = 0;
    int max_ply_ = 0;
    int bound_refusals_ = 0;
    int bound_crossings_ = 0;
    int take_backs_ = 0;
    int engine_moves_ = 0;
    int steps_at_bound_ = 0;
    bool ended_by_rules_ = false;
};

inline bool RandomGame::check(const std::string &output)
{
    if (expect_ == ENGINE_MOVE && !take_engine_move(output))
        return false;
    const char *why = nullptr;
    if (!position_is_consistent(pos, &why))
        return fail(std::string("inconsistent position: ") + why);
    if (pos.game_ply != static_cast<int>(history_.size()))
        return fail("game_ply " + std::to_string(pos.game_ply) + " but " + std::to_string(history_.size()) +
                    " moves expected after \"" + last_command_ + "\"");
    for (int i = 0; i < pos.game_ply; i++)
        if (pos.undo_stack[i].move != history_[static_cast<size_t>(i)])
            return fail("undo record " + std::to_string(i) + " holds another move");

    EngineState saved;
    saved.save();
    // Bring the replay up to the end of the history, one make_move per ply.
    if (replay_.empty()) {
        set_position(pos, start_fen_.c_str());
        replay_.emplace_back();
        replay_.back().take();
    }
    while (replay_.size() <= history_.size()) {
        const int ply = static_cast<int>(replay_.size()) - 1;
        replay_.back().put(ply);
        const Move m = history_[static_cast<size_t>(ply)];
        if (!make_move(pos, m)) {
            saved.restore();
            return fail("history move " + std::string(format_move(m).text) + " refused in the replay");
        }
        replay_.emplace_back();
        replay_.back().take();
    }
    saved.restore();
    const std::string difference = replay_.back().difference(replay_);
    if (!difference.empty())
        return fail("replayed position differs in " + difference + " after \"" + last_command_ + "\"");

    // The legal moves, for choosing what to play next.
    legal_.clear();
    pos.search_ply = 0;
    generate_moves(pos);
    for (int i = pos.ply_first_move[0]; i < pos.ply_first_move[1]; i++) {
        if (make_move(pos, pos.move_list[i].move)) {
            take_back(pos);
            legal_.push_back(pos.move_list[i].move);
        }
    }
    const bool in_check = side_in_check(pos, pos.side_to_move);
    saved.restore();

    // The reply to the last command.
    const bool refused_too_long = output.find("Illegal move (game too long): ") != std::string::npos;
    const bool illegal = output.find("Illegal move.") != std::string::npos;
    switch (expect_) {
    case PLAYED:
        if (refused_too_long || illegal)
            return fail("legal move refused: " + output);
        break;
    case REFUSED_GAME_TOO_LONG: {
        const std::string line = "Illegal move (game too long): " + last_command_;
        if (output.find(line) == std::string::npos)
            return fail("no refusal at the undo stack's bound: " + output);
        bound_refusals_++;
        break;
    }
    case REFUSED_ILLEGAL:
        if (!illegal)
            return fail("illegal move not refused: " + output);
        break;
    case ENGINE_TOO_LONG: {
        const char *line =
            frontend_ == CONSOLE ? "(game too long)\n" : "tellusererror Game too long: no room for more moves\n";
        if (output.find(line) == std::string::npos)
            return fail("engine played on at the bound: " + output);
        break;
    }
    case PERFT_TOO_DEEP:
        if (output.find("Error (perft depth too large): 1\n") == std::string::npos)
            return fail("perft not refused at the bound: " + output);
        break;
    default:
        if (refused_too_long || illegal)
            return fail("unexpected refusal: " + output);
        break;
    }

    // A result line exactly when the side to move has no move.
    if (expect_ == PLAYED || expect_ == ENGINE_MOVE) {
        const char *result = nullptr;
        if (legal_.empty() && !in_check)
            result = "1/2-1/2 {Stalemate}";
        else if (legal_.empty())
            result = pos.side_to_move == WHITE ? "0-1 {Black mates}" : "1-0 {White mates}";
        const bool announced =
            output.find("mates}") != std::string::npos || output.find("{Stalemate}") != std::string::npos;
        if (result ? output.find(result) == std::string::npos : announced)
            return fail("wrong game-end announcement: " + output);
    }
    return true;
}

// The engine's own move, one ply short of the bound: its search runs with
// the last record of the undo stack left for its root moves.  The move it
// announces must be one of the legal moves, and joins the history.
inline bool RandomGame::take_engine_move(const std::string &output)
{
    const std::string marker = frontend_ == CONSOLE ? "Computer's move: " : "move ";
    size_t at = output.find(marker);
    while (at != std::string::npos && at > 0 && output[at - 1] != '\n' && output[at - 1] != ' ')
        at = output.find(marker, at + 1);
    if (at == std::string::npos)
        return fail("the engine played no move one ply short of the bound: " + output);
    const size_t start = at + marker.size();
    const std::string text = output.substr(start, output.find('\n', start) - start);
    for (const Move m : legal_) {
        if (text == format_move(m).text) {
            history_.push_back(m);
            engine_moves_++;
            return true;
        }
    }
    return fail("the engine played a move the position does not have: " + text);
}

// At the end of a game: the whole history replayed at once from the
// starting text gives the replay's last position too.
inline bool RandomGame::rebuild_from_start()
{
    EngineState saved;
    saved.save();
    set_position(pos, start_fen_.c_str());
    bool all_made = true;
    for (const Move m : history_)
        all_made = all_made && make_move(pos, m);
    const std::string difference = all_made ? replay_.back().difference(replay_) : "a refused move";
    saved.restore();
    if (!difference.empty())
        return fail("rebuild from the starting FEN differs in " + difference);
    return true;
}

// A move at the bound: the engine first starts the game afresh at the last
// capture or pawn move and keeps the moves since.  So does the model: its
// start becomes the replayed position there, and its history those moves.
inline void RandomGame::shorten_history()
{
    const size_t keep = static_cast<size_t>(replay_.back().halfmove_clock);
    const size_t dropped = history_.size() - keep;
    EngineState saved;
    saved.save();
    replay_[dropped].put(static_cast<int>(dropped));
    char fen[FEN_TEXT_SIZE];
    write_fen(pos, fen);
    saved.restore();
    start_fen_ = fen;
    history_.erase(history_.begin(), history_.begin() + static_cast<std::ptrdiff_t>(dropped));
    replay_.clear();
    bound_crossings_++;
}

inline std::string RandomGame::pick_command()
{
    std::uniform_int_distribution<int> percent(0, 99);
    const int roll = percent(random_);
    if (pos.game_ply == UNDO_STACK_SIZE) {
        // At the bound: a move, the user's or the engine's, is played once
        // the history has been shortened; when every move of it is
        // reversible, nothing can be dropped and the engine refuses moves and
        // its own turn.  After a few steps there the game is over.
        if (++steps_at_bound_ > 6)
            return "";
        const bool can_shorten = pos.halfmove_clock < pos.game_ply;
        if (!legal_.empty() && roll < 60) {
            const Move m = legal_[static_cast<size_t>(random_() % legal_.size())];
            expect_ = REFUSED_GAME_TOO_LONG;
            if (can_shorten) {
                shorten_history();
                history_.push_back(m);
                expect_ = PLAYED;
            }
            return format_move(m).text;
        }
        if (roll < 75 && !can_shorten) {
            expect_ = ENGINE_TOO_LONG;
            return frontend_ == CONSOLE ? "on" : "go";
        }
        if (roll < 75 && !legal_.empty()) {
            shorten_history();
            expect_ = ENGINE_MOVE;
            return frontend_ == CONSOLE ? "on\noff" : "go\nforce";
        }
        if (roll < 85) {
            // perft has no room left; a hint searches a root that cannot
            // make its moves, and changes nothing.
            expect_ = frontend_ == CONSOLE ? PERFT_TOO_DEEP : NOTHING;
            return frontend_ == CONSOLE ? "perft 1" : "hint";
        }
    }
    if (pos.game_ply == UNDO_STACK_SIZE - 1 && !legal_.empty() && roll < 25) {
        // "off" and "force" keep the engine from playing on by itself.
        expect_ = ENGINE_MOVE;
        return frontend_ == CONSOLE ? "on\noff" : "go\nforce";
    }
    if (legal_.empty() && pos.game_ply == 0)
        return "";
    if (pos.game_ply > 0 && (legal_.empty() || roll < 6 || (pos.game_ply == UNDO_STACK_SIZE && roll >= 85))) {
        // A take back: "undo" one ply, or in XBoard mode now and then
        // "remove" two.  After a mate or stalemate half the time the game
        // ends there instead.
        if (legal_.empty() && roll % 2 == 0) {
            ended_by_rules_ = true;
            return "";
        }
        expect_ = TAKEN_BACK;
        take_backs_++;
        if (frontend_ == XBOARD && pos.game_ply >= 2 && roll % 3 == 0) {
            take_back_history(2);
            return "remove";
        }
        take_back_history(1);
        return "undo";
    }
    if (roll < 8) {
        // A move the position does not have: a square pair no legal move
        // joins (the engine says "Illegal move." for every such text).
        for (;;) {
            const int from = static_cast<int>(random_() % 64), to = static_cast<int>(random_() % 64);
            bool legal = false;
            for (const Move m : legal_)
                legal = legal || (move_from(m) == from && move_to(m) == to);
            if (!legal) {
                expect_ = REFUSED_ILLEGAL;
                return std::string(square_names[from]) + square_names[to];
            }
        }
    }
    const Move m = legal_[static_cast<size_t>(random_() % legal_.size())];
    history_.push_back(m);
    expect_ = PLAYED;
    return format_move(m).text;
}

inline std::string RandomGame::next(const std::string &output)
{
    if (!failure_.empty())
        return "";
    if (!started_) {
        started_ = true;
        last_command_ = start_fen_ == START_FEN ? std::string(frontend_ == CONSOLE ? "new" : "new\nforce")
                                                : std::string(frontend_ == CONSOLE ? "sb " : "setboard ") + start_fen_;
        expect_ = NOTHING;
        return last_command_ + "\n";
    }
    if (!check(output))
        return "";
    steps_++;
    if (pos.game_ply > max_ply_)
        max_ply_ = pos.game_ply;
    last_command_ = pick_command();
    if (last_command_.empty()) {
        rebuild_from_start();
        return "";
    }
    return last_command_ + "\n";
}
