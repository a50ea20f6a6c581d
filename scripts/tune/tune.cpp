// vexa_tune: fits the modern evaluation's weights to positions with the
// results of their games (FEN;RESULT lines, from positions.js) and writes
// them as src/eval/modern/weights.h.  Starts from the weights the engine
// was built with.  The same input and seed give the same file.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "tuner.h"

namespace {

// The defaults quoted in this text repeat the initialisers of Options by hand, so a change to one
// has to be made in the other as well.
const char *const USAGE =
    "usage: vexa_tune [options] POSITIONS\n"
    "  POSITIONS          FEN;RESULT lines, or with --records a file of training records\n"
    "  --records          POSITIONS is a file of the self-play generator's records (scripts/datagen/)\n"
    "  --sample F         records: take each with probability F (default 1)\n"
    "  --score-share L    records: fit to (1-L) * result + L * the search's score as a result (default 0)\n"
    "  --out FILE         the header to write (default: none, only the report)\n"
    "  --epochs N         steps over the whole set at most (default 1000)\n"
    "  --rate R           Adam's step in centipawns (default 0.25)\n"
    "  --patience N       stop after N steps without a new least error (default 60)\n"
    "  --validation F     share of the positions (records: of the games) held out to judge the fit (default 0.1; 0: "
    "none)\n"
    "  --seed S           seed of the hold-out split (default 1)\n"
    "  --k K              the sigmoid's scale (default: fitted to the starting weights)\n"
    "  --free-material    fit the pawn's middle-game value too (default: it stays, as the unit)\n"
    "  --pull L           add L times the sum of squared changes of the weights to the error (default 1e-6)\n"
    "  --every N          print the error every N steps (default 10)\n"
    "  --threads N        threads summing the error and its gradient (default 1)\n";

// The file names point straight into argv, which lasts as long as the program, so nothing here is
// owned or freed. A null out means report only, and k = 0 means that main fits the scale itself.
struct Options {
    const char *in = nullptr, *out = nullptr;
    int epochs = 1000, patience = 60, every = 10, threads = 1;
    double rate = 0.25, validation = 0.1, k = 0, pull = 1e-6, sample = 1, score_share = 0;
    bool records = false;
    unsigned long long seed = 1;
    bool free_material = false;
};

// Exits with status 2, which tells a bad command line from the status 1 that main returns when a
// file cannot be read or written. It never returns, so callers need no path after it.
[[noreturn]] void usage_error(const char *what)
{
    std::fprintf(stderr, "vexa_tune: %s\n%s", what, USAGE);
    std::exit(2);
}

Options parse(int argc, char **argv)
{
    Options o;
    for (int i = 1; i < argc; i++) {
        const std::string a = argv[i];
        // Captures i by reference: taking a value moves the loop past it, so the next round starts
        // at the following option. The word is taken as it stands, even if it begins with two
        // dashes.
        auto value = [&]() -> const char * {
            if (i + 1 >= argc)
                usage_error((a + " needs a value").c_str());
            return argv[++i];
        };
        if (a == "--help") {
            std::fputs(USAGE, stdout);
            std::exit(0);
        } else if (a == "--out")
            o.out = value();
        else if (a == "--epochs")
            o.epochs = std::atoi(value());
        else if (a == "--rate")
            o.rate = std::atof(value());
        else if (a == "--patience")
            o.patience = std::atoi(value());
        else if (a == "--validation")
            o.validation = std::atof(value());
        else if (a == "--seed")
            o.seed = std::strtoull(value(), nullptr, 10);
        else if (a == "--k")
            o.k = std::atof(value());
        else if (a == "--pull")
            o.pull = std::atof(value());
        else if (a == "--every")
            o.every = std::atoi(value());
        else if (a == "--threads")
            o.threads = std::atoi(value());
        else if (a == "--records")
            o.records = true;
        else if (a == "--sample")
            o.sample = std::atof(value());
        else if (a == "--score-share")
            o.score_share = std::atof(value());
        else if (a == "--free-material")
            o.free_material = true;
        else if (a.rfind("--", 0) == 0)
            usage_error(("unknown option " + a).c_str());
        else if (!o.in)
            o.in = argv[i];
        else
            usage_error("one file of positions only");
    }
    if (!o.in)
        usage_error("no file of positions");
    // A validation share of 1 is refused because it would leave nothing to fit. Zero epochs is
    // allowed: the loop in main is then skipped and the starting weights go through rounding and
    // the report. k is not checked, since any value not above zero asks for the fit.
    if (o.validation < 0 || o.validation >= 1 || o.rate <= 0 || o.epochs < 0 || o.every < 1 || o.pull < 0 ||
        o.threads < 1 || o.sample <= 0 || o.sample > 1 || o.score_share < 0 || o.score_share > 1)
        usage_error("an option is out of range");
    return o;
}

// splitmix64: a fixed stream for a seed on every platform.
struct Random {
    unsigned long long state;
    unsigned long long next()
    {
        // The state only ever moves by a fixed odd constant, wrapping at 64 bits, and the mixing
        // works on a copy. Even neighbouring states, such as those of two consecutive games in the
        // hold-out split, therefore give unrelated outputs.
        unsigned long long z = (state += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
};

}  // namespace

int main(int argc, char **argv)
{
    const Options o = parse(argc, argv);
    TuneSet set;
    // Filled only for records, and indexed like the set: info.game[i] and info.score[i] belong to
    // position i. For FEN lines it stays empty, so each use of it below is guarded by o.records.
    RecordInfo info;
    std::string error;
    if (o.records) {
        if (!read_records(o.in, o.sample, o.seed, set, info, error)) {
            std::fprintf(stderr, "vexa_tune: %s: %s\n", o.in, error.c_str());
            return 1;
        }
    } else {
        std::ifstream in(o.in);
        if (!in) {
            std::fprintf(stderr, "vexa_tune: cannot read %s\n", o.in);
            return 1;
        }
        if (!read_positions(in, set, error)) {
            std::fprintf(stderr, "vexa_tune: %s: %s\n", o.in, error.c_str());
            return 1;
        }
    }
    // With at least two positions, order.size() - 1 in the shuffle below cannot wrap round.
    if (set.size() < 2) {
        std::fprintf(stderr, "vexa_tune: %s: too few positions (%zu)\n", o.in, set.size());
        return 1;
    }

    // The hold-out split: records by game (a game's positions are alike,
    // so a game is held out whole), each game held out when a hash of its
    // number and the seed falls under the share; FEN lines by a seeded
    // shuffle, the first share held out.
    std::vector<uint32_t> check, train;
    if (o.records) {
        for (uint32_t i = 0; i < set.size(); i++) {
            // The seed goes into the upper 32 bits and the game number is added below it. A fresh
            // generator for each position makes the draw depend on these two alone, so all
            // positions of a game land on the same side.
            Random hash{o.seed * 0x100000000ULL + info.game[i]};
            // Dropping 11 bits leaves 53, as many as a double holds exactly, and dividing by 2^53
            // gives a value from 0 up to but not including 1. A share of 0 thus holds out nothing.
            const double u = static_cast<double>(hash.next() >> 11) / 9007199254740992.0;
            (u < o.validation ? check : train).push_back(i);
        }
    } else {
        std::vector<uint32_t> order(set.size());
        for (uint32_t i = 0; i < order.size(); i++)
            order[i] = i;
        Random random{o.seed};
        // Fisher-Yates from the end: each place swaps with one at or before it, itself included.
        for (size_t i = order.size() - 1; i > 0; i--)
            std::swap(order[i], order[random.next() % (i + 1)]);
        // Rounds down: a share of 0.1 holds out 2 of 25 positions, but none of 5, and the fit is
        // then judged on the training positions.
        const size_t cut = static_cast<size_t>(o.validation * static_cast<double>(set.size()));
        check.assign(order.begin(), order.begin() + static_cast<long>(cut));
        train.assign(order.begin() + static_cast<long>(cut), order.end());
    }
    const size_t held = check.size();
    set.threads = o.threads;
    const ModernWeight *start = modern_default_weights();
    // The anchor keeps the starting weights for the whole run, as the pull is measured from them;
    // only the copy below moves.
    const TuneWeights anchor = tune_weights_of(start);
    TuneWeights weights = anchor;
    // Fitted on the training part alone, so the held-out positions have no say in the scale. It
    // has to come before the mixing below, which overwrites the results and needs k to turn scores
    // into results. With a share of 0.25, a won game (1) whose score stands for 0.6 gets the
    // target 0.75 * 1 + 0.25 * 0.6 = 0.9.
    const double k = o.k > 0 ? o.k : fit_k(set, weights, train);
    // A share of the target from the search's score, turned into a result
    // with the same K: less noise than the result of one game alone.
    if (o.records && o.score_share > 0)
        for (size_t i = 0; i < set.size(); i++)
            set.result[i] = static_cast<float>((1 - o.score_share) * set.result[i] +
                                               o.score_share * expected_result(info.score[i], k));
    // Measured after the targets are mixed, so that these figures and the final ones are errors
    // against the same targets.
    const double start_train = engine_error(set, start, k, train);
    // Without held-out positions the 0 is a placeholder, not a perfect fit.
    const double start_check = held ? engine_error(set, start, k, check) : 0.0;
    std::printf("%zu positions: %zu to fit, %zu held out%s; K = %.4f%s\n", set.size(), train.size(), held,
                o.records ? " (by game)" : "", k, o.k > 0 ? " (given)" : " (fitted to the starting weights)");
    if (o.records && o.score_share > 0)
        std::printf("target: %.2f * result + %.2f * score as a result\n", 1 - o.score_share, o.score_share);
    std::printf("start: error %.6f, held out %.6f\n", start_train, start_check);

    Adam adam(weights.size());
    adam.rate = o.rate;
    if (!o.free_material)
        adam.frozen[2 * (MF_MATERIAL + PAWN)] = true;
    // Judged on the held-out positions when there are any: the weights kept
    // are those of the step with the least error there.
    const std::vector<uint32_t> &judge = held ? check : train;
    // The starting weights count as step 0, so if no step lowers the error they are what is kept.
    TuneWeights best = weights;
    double best_error = mean_error(set, weights, k, judge);
    int best_epoch = 0, epoch = 0;
    std::vector<double> gradient;
    for (epoch = 1; epoch <= o.epochs; epoch++) {
        // One pass over the whole training part gives one step. The gradient is computed first and
        // the pull's share added to it afterwards; the errors used for judging and printing leave
        // the pull out.
        error_gradient(set, weights, k, train, gradient);
        if (o.pull > 0)
            add_pull_gradient(weights, anchor, o.pull, gradient);
        adam.step(weights, gradient);
        // Taken after the step, so the error belongs to the weights that may be saved as best.
        const double e = mean_error(set, weights, k, judge);
        if (e < best_error) {
            best_error = e;
            best = weights;
            best_epoch = epoch;
        }
        if (epoch % o.every == 0 || epoch == 1)
            std::printf("epoch %4d: error %.6f, held out %.6f\n", epoch, mean_error(set, weights, k, train),
                        held ? e : 0.0);
        // With patience 60 and the last least error at step 100, the run stops at step 160.
        if (epoch - best_epoch >= o.patience) {
            std::printf("epoch %4d: no new least error for %d steps, stopping\n", epoch, o.patience);
            break;
        }
    }
    // Rounds the best weights, not the last ones. The errors are then computed anew, because
    // rounding can shift them and these are the values the header will hold.
    const std::vector<ModernWeight> fitted = rounded_weights(best);
    const double end_train = engine_error(set, fitted.data(), k, train);
    const double end_check = held ? engine_error(set, fitted.data(), k, check) : 0.0;
    std::printf("kept step %d; rounded weights: error %.6f (was %.6f), held out %.6f (was %.6f)\n", best_epoch,
                end_train, start_train, end_check, start_check);
    std::printf("material mg/eg:");
    for (int p = 0; p < 5; p++)
        std::printf(" %d/%d (was %d/%d)", fitted[MF_MATERIAL + p].mg, fitted[MF_MATERIAL + p].eg,
                    start[MF_MATERIAL + p].mg, start[MF_MATERIAL + p].eg);
    std::printf("\n");

    if (o.out) {
        char score_note[64] = "";
        if (o.records && o.score_share > 0)
            std::snprintf(score_note, sizeof score_note, ", score share %g", o.score_share);
        char note[640];
        // snprintf cuts the note at the buffer's size and still terminates it.
        std::snprintf(note, sizeof note,
                      "Fitted by scripts/tune/ (vexa_tune) to %zu positions%s, %zu of them held out\n"
                      "(seed %llu); K %.4f, %d steps of Adam at rate %g, pull %g%s.  Error %.6f, held out\n"
                      "%.6f; with the starting weights %.6f, %.6f.",
                      set.size(), o.records ? " of self-play records" : "", held, o.seed, k, best_epoch, o.rate, o.pull,
                      score_note, end_train, end_check, start_train, start_check);
        std::ofstream out(o.out);
        out << weights_header(fitted.data(), note);
        // A file that could not be opened is caught here too, since writing to a failed stream
        // does nothing and leaves it failed.
        if (!out) {
            std::fprintf(stderr, "vexa_tune: cannot write %s\n", o.out);
            return 1;
        }
        std::printf("wrote %s\n", o.out);
    }
    return 0;
}
