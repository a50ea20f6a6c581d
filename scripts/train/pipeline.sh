#!/usr/bin/env bash
# From an empty folder to a network: builds the self-play generator and the
# trainer, lets the modern search play itself into FOLDER/data.bin, trains
# on it and writes FOLDER/network.nnue (with network.nnue.txt, its summary,
# and the float checkpoints network.nnue.ckpt of the last epoch and
# network.nnue.kept.ckpt of the network written).  Each step's command is
# printed before it runs.  Run again in the same folder, the generator goes
# on from its file (it stops at --positions) and the trainer starts afresh.
set -euo pipefail

usage() {
    cat <<'EOF'
usage: scripts/train/pipeline.sh [options] FOLDER
  --positions N     positions to generate (default 5000000)
  --nodes N         the search's nodes a move in self-play (default 5000)
  --gen-threads N   games played at once (default 6)
  --seed S          seed of the games and of the training (default 1)
  --epochs N        training epochs (default 20)
  --threads N       training threads (default 6)
  --jobs N          build jobs (default 3)
  --build DIR       build folder (default FOLDER/build)
  --train "ARGS"    more options for vexa_train (see vexa_train --help)
  --expect-fall     fail unless the training loss ends below where it started
EOF
}

positions=5000000 nodes=5000 gen_threads=6 seed=1 epochs=20 threads=6 jobs=3
build= train_args= expect_fall= folder=
while [ $# -gt 0 ]; do
    case "$1" in
    --positions) positions=$2; shift 2 ;;
    --nodes) nodes=$2; shift 2 ;;
    --gen-threads) gen_threads=$2; shift 2 ;;
    --seed) seed=$2; shift 2 ;;
    --epochs) epochs=$2; shift 2 ;;
    --threads) threads=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
    --train) train_args=$2; shift 2 ;;
    --expect-fall) expect_fall=1; shift ;;
    --help) usage; exit 0 ;;
    -*) echo "pipeline.sh: unknown option $1" >&2; usage >&2; exit 2 ;;
    *) [ -z "$folder" ] || { usage >&2; exit 2; }; folder=$1; shift ;;
    esac
done
[ -n "$folder" ] || { usage >&2; exit 2; }
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
mkdir -p "$folder"
folder=$(cd "$folder" && pwd)
build=${build:-$folder/build}

run() { printf '+ %s\n' "$*"; "$@"; }
quiet() { printf '+ %s\n' "$*"; "$@" >/dev/null; }

# 1. The tools.
quiet cmake -S "$source_dir" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVEXA_TESTS=OFF -DVEXA_TOOLS=ON
run cmake --build "$build" -j "$jobs" --target vexa_datagen vexa_train

# 2. The data.
run "$build/scripts/datagen/vexa_datagen" --out "$folder/data.bin" --seed "$seed" --threads "$gen_threads" \
    --nodes "$nodes" --positions "$positions" --status "$folder/STATUS"

# 3. The network.
# shellcheck disable=SC2086 # the extra options are words
run "$build/scripts/train/vexa_train" "$folder/data.bin" --out "$folder/network.nnue" --seed "$seed" \
    --epochs "$epochs" --threads "$threads" $train_args

# 4. The loss must have fallen when asked.
if [ -n "$expect_fall" ]; then
    awk '/^loss at the start/ { gsub(",", ""); start = $6 }
         /^final loss: / { gsub(",", ""); end = $4 }
         END { printf "training loss %s -> %s\n", start, end; exit !(start != "" && end != "" && end < start) }' \
        "$folder/network.nnue.txt" || { echo "pipeline.sh: the training loss did not fall" >&2; exit 1; }
fi
echo "network: $folder/network.nnue"
