// The self-play generator (see datagen.h): the start of a game, the game,
// the records, and the run that plays games on several threads and writes
// them in order.
#include "datagen.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "position/attack.h"
#include "position/fen.h"
#include "position/gameend.h"
#include "position/makemove.h"
#include "position/movegen.h"
#include "search/modern/modern.h"
#include "search/score.h"
#include "search/search.h"

namespace {

// The largest score a record holds; evaluations stay well inside it.
constexpr int RECORD_SCORE_LIMIT = 32000;

// A 64-bit mixer (the finaliser of a splitmix generator): distinct inputs
// give well spread outputs.
uint64_t mix64(uint64_t x)
{
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

// A small generator for the random plies, seeded per game and attempt.
struct Random {
    uint64_t state;
    uint64_t next()
    {
        state += 0x9e3779b97f4a7c15ULL;
        return mix64(state);
    }
    int below(int n) { return static_cast<int>(next() % static_cast<uint64_t>(n)); }
};

Random game_random(uint64_t seed, uint32_t game, int attempt)
{
    return Random{mix64(seed * 0x9e3779b97f4a7c15ULL + 1) ^ mix64((static_cast<uint64_t>(game) << 20) + attempt + 7)};
}

// The legal moves of the position into `moves` (room for 256); leaves the
// pseudo-legal moves at ply 0, as game_end expects them.
int legal_moves(Position &pos, Move *moves)
{
    pos.search_ply = 0;
    pos.ply_first_move[0] = 0;
    generate_moves(pos);
    int count = 0;
    for (int i = pos.ply_first_move[0]; i < pos.ply_first_move[1]; i++) {
        const Move m = pos.move_list[i].move;
        if (!make_move(pos, m))
            continue;
        take_back(pos);
        moves[count++] = m;
    }
    return count;
}

// A move of the game itself.
void play_move(Position &pos, Move m)
{
    make_move(pos, m);
    pos.search_ply = 0;
}

// The search's stop hook: the node budget is spent.
bool budget_spent(SearchContext &search, void *user)
{
    return search.node_count >= *static_cast<const long long *>(user);
}

// One search of the position within the node budget; its move, and its
// score from the side to move's view.
Move search_move(Position &pos, ModernSearch &modern, long long nodes, int &score)
{
    auto context = std::make_unique<SearchContext>();
    context->time_limit_ms = NO_TIME_LIMIT_MS;
    context->depth_limit = MODERN_MAX_DEPTH;
    context->hooks.stop = budget_spent;
    context->hooks.user = &nodes;
    const ModernRequest request;
    modern_search_position(pos, *context, modern, request);
    score = context->result.completed_score;
    return context->result.move;
}

bool is_mate_score(int score) { return score > MATE_BOUND || score < -MATE_BOUND; }

// 1. A start: random legal plies from the initial position, drawn again
// while they end the game or leave a side ahead by more than the margin.
// Returns the attempts it took.
int set_up_start(const DatagenSettings &s, uint64_t seed, uint32_t game, Position &pos, ModernSearch &modern)
{
    Move moves[MAX_SEARCH_ROOT_MOVES];
    for (int attempt = 0;; attempt++) {
        Random random = game_random(seed, game, attempt);
        set_position(pos, START_FEN);
        const int span = s.random_plies_max - s.random_plies_min + 1;
        const int plies = s.random_plies_min + (span > 1 ? random.below(span) : 0);
        bool playable = true;
        for (int p = 0; p < plies && playable; p++) {
            const int count = legal_moves(pos, moves);
            if (count == 0)
                playable = false;
            else
                play_move(pos, moves[random.below(count)]);
        }
        if (!playable || legal_moves(pos, moves) == 0 || game_end(pos, CONSOLE_RULES) != GAME_GOES_ON)
            continue;
        clear_modern_search(modern);
        int score = 0;
        search_move(pos, modern, s.nodes, score);
        if (score <= s.start_margin && score >= -s.start_margin)
            return attempt + 1;
    }
}

uint8_t result_of_end(GameEnd end)
{
    return end == GAME_BLACK_MATES ? RESULT_BLACK_WINS : end == GAME_WHITE_MATES ? RESULT_WHITE_WINS : RESULT_DRAW;
}

}  // namespace

TrainingRecord encode_record(const Position &pos, int white_score, uint8_t result, uint32_t game)
{
    TrainingRecord r{};
    int n = 0;
    for (int sq = 0; sq < 64; sq++) {
        // A game from the initial position never has more than 32 pieces;
        // a set-up position with more keeps its first 32.
        if (pos.square_color[sq] == EMPTY || n == 32)
            continue;
        r.occupied |= uint64_t{1} << sq;
        const int code = pos.square_color[sq] * 6 + pos.square_piece[sq];
        r.pieces[n / 2] |= static_cast<uint8_t>(code << (4 * (n & 1)));
        n++;
    }
    const int clamped = white_score > RECORD_SCORE_LIMIT    ? RECORD_SCORE_LIMIT
                        : white_score < -RECORD_SCORE_LIMIT ? -RECORD_SCORE_LIMIT
                                                            : white_score;
    r.score = static_cast<int16_t>(clamped);
    r.result = result;
    r.side_to_move = static_cast<uint8_t>(pos.side_to_move);
    r.game = game;
    return r;
}

bool keeps_position(const Position &pos, Move best, int score)
{
    return !(move_flags(best) & (MOVE_CAPTURE | MOVE_PROMOTION)) && !is_mate_score(score) &&
           !side_in_check(pos, pos.side_to_move);
}

bool play_game(const DatagenSettings &s, uint64_t seed, uint32_t game, ModernSearch &modern,
               std::vector<TrainingRecord> &records, GameSummary &summary)
{
    if (!build_modern_search(modern))
        return false;
    auto pos = std::make_unique<Position>();
    summary = GameSummary{};
    summary.start_attempts = set_up_start(s, seed, game, *pos, modern);
    clear_modern_search(modern);

    // 2. The game: a search a move, its position kept unless the side to
    // move is in check, the move captures or promotes, or the score is a
    // mate; then the rules and the adjudication.
    const size_t first = records.size();
    Move moves[MAX_SEARCH_ROOT_MOVES];
    int win_run = 0, win_sign = 0, draw_run = 0;
    uint8_t result = RESULT_DRAW;
    for (;;) {
        legal_moves(*pos, moves);
        const GameEnd end = game_end(*pos, CONSOLE_RULES);
        if (end != GAME_GOES_ON) {
            result = result_of_end(end);
            break;
        }
        if (pos->game_ply >= s.max_plies)
            break;
        int score = 0;
        const Move m = search_move(*pos, modern, s.nodes, score);
        if (m == 0)
            break;
        const int white = pos->side_to_move == WHITE ? score : -score;
        if (keeps_position(*pos, m, score))
            records.push_back(encode_record(*pos, white, RESULT_DRAW, game));

        // 3. Adjudication: a mate seen, both sides agreeing on a win for
        // a while, or a long quiet stretch near zero late in the game.
        if (is_mate_score(score)) {
            result = white > 0 ? RESULT_WHITE_WINS : RESULT_BLACK_WINS;
            break;
        }
        const int sign = white >= s.win_margin ? 1 : white <= -s.win_margin ? -1 : 0;
        win_run = sign != 0 && sign == win_sign ? win_run + 1 : sign != 0 ? 1 : 0;
        win_sign = sign;
        if (win_run >= s.win_plies) {
            result = sign > 0 ? RESULT_WHITE_WINS : RESULT_BLACK_WINS;
            break;
        }
        const bool level = pos->game_ply >= s.draw_from_ply && white <= s.draw_margin && white >= -s.draw_margin;
        draw_run = level ? draw_run + 1 : 0;
        if (draw_run >= s.draw_plies)
            break;
        play_move(*pos, m);
        summary.plies++;
    }
    for (size_t i = first; i < records.size(); i++)
        records[i].result = result;
    summary.result = result;
    return true;
}

namespace {

double seconds_since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void write_status(const char *path, const char *state, long long positions, long long games)
{
    if (!path)
        return;
    FILE *f = std::fopen(path, "w");
    if (!f)
        return;
    std::fprintf(f, "%s positions %lld games %lld\n", state, positions, games);
    std::fclose(f);
}

// 1. The file cut after its last whole record and before the last game it
// holds; the number of that game (0 for an empty or new file) and the
// records left.
bool prepare_file(const char *path, uint32_t &next_game, long long &kept)
{
    next_game = 0;
    kept = 0;
    struct stat st;
    if (stat(path, &st) != 0)
        return true;
    long long count = static_cast<long long>(st.st_size) / TRAINING_RECORD_SIZE;
    FILE *f = std::fopen(path, "rb");
    if (!f)
        return false;
    TrainingRecord r;
    uint32_t last = 0;
    long long cut = count;
    for (long long i = count - 1; i >= 0; i--) {
        if (std::fseek(f, static_cast<long>(i * TRAINING_RECORD_SIZE), SEEK_SET) != 0 ||
            std::fread(&r, sizeof r, 1, f) != 1) {
            std::fclose(f);
            return false;
        }
        if (i == count - 1)
            last = r.game;
        else if (r.game != last)
            break;
        cut = i;
    }
    std::fclose(f);
    if (truncate(path, static_cast<off_t>(cut * TRAINING_RECORD_SIZE)) != 0)
        return false;
    next_game = count > 0 ? last : 0;
    kept = cut;
    return true;
}

}  // namespace

int run_datagen(const DatagenSettings &s, const DatagenRun &run)
{
    // 1. Where the file stands.
    uint32_t first_game = 0;
    long long written = 0;
    if (!prepare_file(run.out, first_game, written)) {
        std::fprintf(stderr, "vexa_datagen: cannot read or cut %s\n", run.out);
        return 1;
    }
    FILE *out = std::fopen(run.out, "ab");
    if (!out) {
        std::fprintf(stderr, "vexa_datagen: cannot write %s\n", run.out);
        return 1;
    }
    if (!run.quiet)
        std::fprintf(stderr, "vexa_datagen: %s holds %lld positions; from game %u on\n", run.out, written, first_game);

    // 2. The workers: each takes the next game number, plays it on its own
    // search and leaves its records for the writer.
    std::mutex lock;
    std::condition_variable ready;
    std::map<uint32_t, std::vector<TrainingRecord>> finished;
    std::atomic<uint32_t> next_game{first_game};
    std::atomic<bool> stop{false};
    int running = run.threads;
    bool failed = false;
    const auto start = std::chrono::steady_clock::now();
    auto worker = [&]() {
        ModernSettings ms;
        ms.hash_mb = s.hash_mb;
        ms.threads = 1;
        ms.use_network = s.network != nullptr;
        ModernSearch *modern = create_modern_search(ms);
        if (modern)
            set_modern_network(*modern, s.network);
        while (modern && !stop.load()) {
            const uint32_t game = next_game.fetch_add(1);
            if ((run.games > 0 && game >= run.games) || (run.seconds > 0 && seconds_since(start) >= run.seconds))
                break;
            std::vector<TrainingRecord> records;
            GameSummary summary;
            if (!play_game(s, run.seed, game, *modern, records, summary)) {
                std::lock_guard<std::mutex> guard(lock);
                failed = true;
                break;
            }
            std::lock_guard<std::mutex> guard(lock);
            finished[game] = std::move(records);
            ready.notify_all();
        }
        if (modern)
            destroy_modern_search(modern);
        std::lock_guard<std::mutex> guard(lock);
        if (!modern)
            failed = true;
        running--;
        ready.notify_all();
    };
    std::vector<std::thread> workers;
    for (int i = 0; i < run.threads; i++)
        workers.emplace_back(worker);

    // 3. The writer: games in the order of their numbers, a line of speed
    // and the status now and then, until a limit or the workers end.
    uint32_t to_write = first_game;
    long long new_positions = 0, games_written = 0;
    double last_report = 0;
    bool write_error = false;
    {
        std::unique_lock<std::mutex> guard(lock);
        for (;;) {
            ready.wait_for(guard, std::chrono::seconds(1));
            while (!stop.load() && finished.count(to_write)) {
                const std::vector<TrainingRecord> &records = finished[to_write];
                if (!records.empty() &&
                    std::fwrite(records.data(), sizeof(TrainingRecord), records.size(), out) != records.size())
                    write_error = true;
                std::fflush(out);
                written += static_cast<long long>(records.size());
                new_positions += static_cast<long long>(records.size());
                games_written++;
                finished.erase(to_write);
                to_write++;
                if (write_error || (run.positions > 0 && written >= run.positions))
                    stop.store(true);
            }
            const double elapsed = seconds_since(start);
            if (elapsed - last_report >= run.report_seconds) {
                last_report = elapsed;
                write_status(run.status, "running", written, to_write);
                if (!run.quiet)
                    std::fprintf(
                        stderr,
                        "vexa_datagen: %lld positions (%lld new, %lld games) in %.0f s: %.0f/s, %.0f/s a thread\n",
                        written, new_positions, games_written, elapsed, new_positions / elapsed,
                        new_positions / elapsed / run.threads);
            }
            if (running == 0 || failed || stop.load())
                break;
        }
        stop.store(true);
    }
    for (std::thread &t : workers)
        t.join();
    std::fclose(out);
    const double elapsed = seconds_since(start);
    write_status(run.status, "done", written, to_write);
    if (!run.quiet)
        std::fprintf(
            stderr,
            "vexa_datagen: done: %lld positions in %s (%lld new, %lld games) in %.1f s: %.0f/s, %.0f/s a thread\n",
            written, run.out, new_positions, games_written, elapsed, new_positions / elapsed,
            new_positions / elapsed / run.threads);
    if (write_error || failed) {
        std::fprintf(stderr, "vexa_datagen: %s\n", write_error ? "a write failed" : "no memory for a search");
        return 1;
    }
    return 0;
}
