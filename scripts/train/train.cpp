// vexa_train: trains the evaluation network on self-play records (the
// generator's 32-byte records, scripts/datagen/record.h) and writes the
// quantised network file (src/eval/network/format.h), a float checkpoint
// after every epoch and a summary.  The same records, settings and thread
// count give the same network.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "trainer.h"

namespace {

// Runs a whole training session from the command line: parse fills Options, the records are read
// and split, the parameters are started fresh or from a checkpoint, and train steps them epoch by
// epoch. After each epoch train calls on_epoch, which reaches the session's Run through the
// context pointer, saves a checkpoint and decides whether this network replaces the one kept. When
// train returns, main writes the kept network once more, measures its losses and writes the
// summary. Bad usage ends with status 2, a failed read or write with status 1.
const char *const USAGE =
    "usage: vexa_train [options] RECORDS...\n"
    "  --out FILE          the network file to write (default vexa.nnue)\n"
    "  --checkpoint FILE   the float checkpoint, written after every epoch (default OUT.ckpt);\n"
    "                      that of the network written goes to OUT.kept.ckpt\n"
    "  --resume FILE       go on from a checkpoint (its epochs count toward --epochs)\n"
    "  --summary FILE      the summary (default OUT.txt)\n"
    "  --epochs N          passes over the training positions (default 20)\n"
    "  --batch N           positions a step (default 16384)\n"
    "  --lr R              Adam's step at the start (default 0.001)\n"
    "  --gamma G           the step is multiplied by G ... (default 0.3)\n"
    "  --drop N            ... every N epochs (default 8)\n"
    "  --decay D           decoupled weight decay: each step takes lr * D of every weight off (default 0)\n"
    "  --k K               centipawns of the sigmoid's unit (default 400)\n"
    "  --fit-k             fit k to the training positions' scores and results first\n"
    "  --lambda L          weight of the score in the target, the rest on the result (default 0.7)\n"
    "  --validation F      share of the games held out (default 0.05)\n"
    "  --seed S            seed of the start, the split and the order (default 1)\n"
    "  --threads N         (default 6)\n"
    "  --max-positions N   read at most N records (default: all)\n"
    "  --max-steps N       stop after N steps in all (default: no limit)\n"
    "  --last              write the last epoch's network (default: the one of least validation loss)\n";

// An empty checkpoint or summary path means that parse derives it from out, an empty resume means
// a fresh start, and max_positions 0 means no limit.
struct Options {
    std::vector<std::string> inputs;
    std::string out = "vexa.nnue", checkpoint, resume, summary;
    TrainSettings settings;
    double validation = 0.05;
    uint64_t max_positions = 0;
    bool fit_k = false, last = false;
};

[[noreturn]] void usage_error(const std::string &what)
{
    std::fprintf(stderr, "vexa_train: %s\n%s", what.c_str(), USAGE);
    std::exit(2);
}

// Whatever does not begin with "--" is taken as a record file, and the order of these files is
// kept because the split depends on it.
Options parse(int argc, char **argv)
{
    Options o;
    for (int i = 1; i < argc; i++) {
        const std::string a = argv[i];
        auto value = [&]() -> const char * {
            if (i + 1 >= argc)
                usage_error(a + " needs a value");
            return argv[++i];
        };
        if (a == "--help") {
            std::fputs(USAGE, stdout);
            std::exit(0);
        } else if (a == "--out")
            o.out = value();
        else if (a == "--checkpoint")
            o.checkpoint = value();
        else if (a == "--resume")
            o.resume = value();
        else if (a == "--summary")
            o.summary = value();
        else if (a == "--epochs")
            o.settings.epochs = std::atoi(value());
        else if (a == "--batch")
            o.settings.batch = std::atoi(value());
        else if (a == "--lr")
            o.settings.rate = std::atof(value());
        else if (a == "--gamma")
            o.settings.gamma = std::atof(value());
        else if (a == "--drop")
            o.settings.drop_every = std::atoi(value());
        else if (a == "--decay")
            o.settings.decay = std::atof(value());
        else if (a == "--k")
            o.settings.loss.k = std::atof(value());
        else if (a == "--last")
            o.last = true;
        else if (a == "--fit-k")
            o.fit_k = true;
        else if (a == "--lambda")
            o.settings.loss.lambda = std::atof(value());
        else if (a == "--validation")
            o.validation = std::atof(value());
        else if (a == "--seed")
            o.settings.seed = std::strtoull(value(), nullptr, 10);
        else if (a == "--threads")
            o.settings.threads = std::atoi(value());
        else if (a == "--max-positions")
            o.max_positions = std::strtoull(value(), nullptr, 10);
        else if (a == "--max-steps")
            o.settings.max_steps = std::strtoll(value(), nullptr, 10);
        else if (a.rfind("--", 0) == 0)
            usage_error("unknown option " + a);
        else
            o.inputs.push_back(a);
    }
    if (o.inputs.empty())
        usage_error("no record files");
    // A batch below 1 would keep the batch loop in train from moving forward, and k divides every
    // score. Lambda may be 0 (results only) or 1 (scores only). A validation share of 1 would
    // leave nothing to train on, while 0 epochs is allowed and writes the starting network.
    if (o.settings.batch < 1 || o.settings.threads < 1 || o.settings.epochs < 0 || o.settings.loss.k <= 0 ||
        o.settings.loss.lambda < 0 || o.settings.loss.lambda > 1 || o.validation < 0 || o.validation >= 1)
        usage_error("a value out of range");
    // Derived only now, so that --out may come after the other options: --out a.nnue gives
    // a.nnue.ckpt and a.nnue.txt.
    if (o.checkpoint.empty())
        o.checkpoint = o.out + ".ckpt";
    if (o.summary.empty())
        o.summary = o.out + ".txt";
    return o;
}

// The run as the epochs go: the network kept so far (the one of least
// validation loss, or the last) and its epoch.
struct Run {
    // Not owned: it points at main's Options, which has to outlive the call to train.
    const Options *options;
    bool judged;  // positions are held out, and the least loss on them chooses
    // A copy, because train goes on changing state.params after the epoch that was kept.
    std::vector<float> kept;
    // 0 means that nothing is kept yet; train raises its epoch counter before it reports, so a
    // reported epoch is at least 1.
    int kept_epoch = 0;
    double kept_validation = 0;
    // Set by a failed write and never reset; training itself goes on.
    bool failed = false;
};

// Prints the epoch's figures, writes the checkpoint, and writes the
// network file whenever the network kept changes, so that a run cut short
// leaves its best network behind.
void on_epoch(const EpochReport &r, const TrainState &state, void *context)
{
    Run &run = *static_cast<Run *>(context);
    // Without judging, each epoch replaces the one before, so the last remains. With it, the first
    // epoch is taken whatever its loss, since kept_validation starts at 0 and would beat it; after
    // that only a strictly smaller loss counts. Losses of 0.080, 0.075, 0.075 and 0.078 keep the
    // second epoch.
    const bool better = !run.judged || run.kept_epoch == 0 || r.validation_loss < run.kept_validation;
    // The floor of a millisecond keeps a very short epoch from dividing by zero.
    std::printf("epoch %3d  training %.6f  validation %.6f  lr %.6f  %.1f s  %.0f positions/s%s\n", r.epoch,
                r.training_loss, r.validation_loss, r.rate, r.seconds, r.positions / std::max(r.seconds, 1e-3),
                better && run.judged ? "  (kept)" : "");
    // Written whether or not the epoch is better, so that --resume goes on from the latest state,
    // not from the network kept.
    if (!write_checkpoint(run.options->checkpoint, state)) {
        std::fprintf(stderr, "vexa_train: cannot write %s\n", run.options->checkpoint.c_str());
        run.failed = true;
    }
    if (better) {
        run.kept = state.params;
        run.kept_epoch = r.epoch;
        run.kept_validation = r.validation_loss;
        // The second file holds the same parameters as floats together with Adam's moments, so
        // training can be resumed from the kept epoch too. It is tried only once the network file
        // has been written.
        if (!write_file(run.options->out, quantise_network(run.kept)) ||
            !write_checkpoint(run.options->out + ".kept.ckpt", state)) {
            std::fprintf(stderr, "vexa_train: cannot write %s\n", run.options->out.c_str());
            run.failed = true;
        }
    }
    // Output to a file or pipe is buffered in blocks; flushing shows each epoch as it ends.
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char **argv)
{
    // Not const, because --fit-k replaces the loss's k below.
    Options o = parse(argc, argv);

    // 1. The records, split by game.
    TrainData data;
    std::string error;
    // Each record's side is chosen by a hash of the seed, the file's place in the list and the
    // game number, so a game is never divided between training and validation. A resumed run needs
    // the same files in the same order, seed and share, or positions it was trained on may turn up
    // in validation.
    if (!read_records(o.inputs, o.validation, o.settings.seed, o.max_positions, data, error)) {
        std::fprintf(stderr, "vexa_train: %s\n", error.c_str());
        return 1;
    }
    std::printf("positions: %zu training, %zu validation\n", data.training.size(), data.validation.size());
    if (data.training.empty()) {
        std::fprintf(stderr, "vexa_train: no training positions\n");
        return 1;
    }

    // Has to come before any loss is measured, since every loss depends on k. The fitted value
    // overrides --k and is not stored in the checkpoint, so a resumed run must be given it again
    // or fit it again.
    if (o.fit_k) {
        o.settings.loss.k = fit_k(data.training, o.settings.threads);
        std::printf("fitted k %.1f\n", o.settings.loss.k);
    }

    // 2. The start: a checkpoint or fresh parameters.
    TrainState state;
    // The checkpoint brings the parameters, Adam's moments, the epoch and the step, but none of
    // the settings. With --epochs 20, one saved at epoch 12 runs 8 more.
    if (!o.resume.empty()) {
        if (!read_checkpoint(o.resume, state, error)) {
            std::fprintf(stderr, "vexa_train: %s\n", error.c_str());
            return 1;
        }
        std::printf("resumed at epoch %d, step %lld\n", state.epoch, static_cast<long long>(state.step));
    } else
        init_state(state, o.settings.seed);
    const double start_training = mean_loss(state.params.data(), data.training, o.settings.loss, o.settings.threads);
    // mean_loss returns 0 for an empty set, so a validation figure of 0 here can simply mean that
    // nothing was held out.
    const double start_validation =
        mean_loss(state.params.data(), data.validation, o.settings.loss, o.settings.threads);
    std::printf("start      training %.6f  validation %.6f\n", start_training, start_validation);

    // 3. The epochs.
    Run run;
    run.options = &o;
    run.judged = !o.last && !data.validation.empty();
    // Changes state in place and calls on_epoch between epochs. Afterwards state holds the last
    // epoch, while run.kept may hold an earlier one.
    train(o.settings, data, state, on_epoch, &run);
    if (run.kept_epoch == 0) {
        // No epoch ran (a resumed run already at its end, or --epochs 0).
        run.kept = state.params;
        // Still 0 for a fresh start with --epochs 0, and the summary then names epoch 0.
        run.kept_epoch = state.epoch;
    }

    // 4. The network file (written again: it is the one kept) and the summary.
    if (run.failed || !write_file(o.out, quantise_network(run.kept))) {
        // A write that failed in an earlier epoch also ends here, even if later ones succeeded.
        std::fprintf(stderr, "vexa_train: cannot write %s\n", o.out.c_str());
        return 1;
    }
    // The losses of the network kept, as trained and as the file holds it.
    std::vector<float> rounded(TRAIN_PARAMETERS);
    // Each parameter moves to the nearest step the file can hold: with 100 steps to the unit,
    // 0.1234 would become 0.12. The gap between the two final losses below is what this rounding
    // costs.
    round_to_file_units(run.kept.data(), rounded.data(), 0, TRAIN_PARAMETERS);
    const LossSettings &loss = o.settings.loss;
    const int threads = o.settings.threads;
    char text[1024];
    // The four mean_loss calls among the arguments each run over a whole set, so this statement
    // can take a while. Epochs and steps include those made before a resume, and k is the fitted
    // one if it was fitted.
    std::snprintf(text, sizeof text,
                  "positions %zu training, %zu validation\n"
                  "epochs %d, steps %lld, batch %d, lr %g, gamma %g every %d epochs, decay %g, k %g, "
                  "lambda %g, seed %llu, threads %d\n"
                  "loss at the start: training %.6f, validation %.6f\n"
                  "the network written: epoch %d (%s)\n"
                  "final loss: training %.6f, validation %.6f\n"
                  "final loss rounded to the file's units: training %.6f, validation %.6f\n",
                  data.training.size(), data.validation.size(), state.epoch, static_cast<long long>(state.step),
                  o.settings.batch, o.settings.rate, o.settings.gamma, o.settings.drop_every, o.settings.decay, loss.k,
                  loss.lambda, static_cast<unsigned long long>(o.settings.seed), threads, start_training,
                  start_validation, run.kept_epoch, run.judged ? "least validation loss" : "the last",
                  mean_loss(run.kept.data(), data.training, loss, threads),
                  mean_loss(run.kept.data(), data.validation, loss, threads),
                  mean_loss(rounded.data(), data.training, loss, threads),
                  mean_loss(rounded.data(), data.validation, loss, threads));
    std::fputs(text, stdout);
    FILE *summary = std::fopen(o.summary.c_str(), "w");
    // fclose is checked as well, because buffered text may reach the disk only then. The network
    // file is already in place if this fails.
    if (!summary || std::fputs(text, summary) < 0 || std::fclose(summary) != 0) {
        std::fprintf(stderr, "vexa_train: cannot write %s\n", o.summary.c_str());
        return 1;
    }
    std::printf("wrote %s\n", o.out.c_str());
    return 0;
}
