#!/usr/bin/env bash
# The whole tuning chain: build the engine and the tuner, let the engine
# play itself, sample positions from the games, fit the weights, write the
# header.  See scripts/tune/README.md.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

usage() {
  cat <<EOF
usage: scripts/tune/run.sh [options]
  --games N          self-play games (default 1000)
  --concurrency C    games at once (default 4)
  --tc T             time control, seconds+increment (default 1+0.02)
  --engine-args A    the engine's arguments (default "--search modern")
  --pgn FILE         tune on these games instead of playing (repeatable)
  --per-game K       positions a game at most (default 10)
  --epochs N         tuner steps at most (default 1000)
  --rate R           tuner step size in centipawns (default 0.25)
  --pull L           tuner pull towards the starting weights (default 1e-6)
  --seed S           seed of the openings, the sampling and the hold-out split (default 1)
  --work DIR         where the games, positions and header go (default build/tune)
  --build DIR        build folder (default build)
  --out FILE         the header to write (default WORK/modern_weights.h;
                     src/eval/modern/weights.h to put it in place)
EOF
}

games=1000 concurrency=4 tc=1+0.02 engine_args="--search modern" per_game=10 epochs=1000 rate=0.25 pull=1e-6 seed=1
work=$ROOT/build/tune build=$ROOT/build out="" pgns=()
while [ $# -gt 0 ]; do
  [ $# -ge 2 ] || { [ "$1" = --help ] && { usage; exit 0; }; usage >&2; exit 2; }
  case "$1" in
    --games) games=$2 ;;
    --concurrency) concurrency=$2 ;;
    --tc) tc=$2 ;;
    --engine-args) engine_args=$2 ;;
    --pgn) pgns+=("$(realpath "$2")") ;;
    --per-game) per_game=$2 ;;
    --epochs) epochs=$2 ;;
    --rate) rate=$2 ;;
    --pull) pull=$2 ;;
    --seed) seed=$2 ;;
    --work) work=$2 ;;
    --build) build=$2 ;;
    --out) out=$2 ;;
    *) usage >&2; exit 2 ;;
  esac
  shift 2
done
mkdir -p "$work"
work=$(realpath "$work")
out=${out:-$work/modern_weights.h}
step() { printf '\n== %s\n' "$*"; }

step "build: vexa and vexa_tune in $build"
cmake -S "$ROOT" -B "$build" -DVEXA_TOOLS=ON >/dev/null
jobs=$(nproc)
[ "$jobs" -gt 4 ] && jobs=4
cmake --build "$build" -j "$jobs" --target vexa vexa_tune >/dev/null
engine=$build/vexa
tuner=$build/scripts/tune/vexa_tune
[ -d "$ROOT/scripts/match/node_modules/chess.js" ] || (cd "$ROOT/scripts/match" && npm ci --silent)

if [ ${#pgns[@]} -eq 0 ]; then
  # The engine must take its arguments; an engine that does not would
  # lose every game at its start.
  if ! "$engine" $engine_args --version >/dev/null 2>&1; then
    echo "run.sh: $engine does not take the arguments \"$engine_args\" (see --engine-args)" >&2
    exit 1
  fi
  step "openings: $work/openings.txt (seed $seed)"
  node "$ROOT/scripts/tune/openings.js" --seed "$seed" --out "$work/openings.txt"
  step "self-play: $games games of $engine $engine_args at $tc, $concurrency at once"
  # The engines run in the work folder, where they find no opening book.
  node "$ROOT/scripts/match/match.js" --engine1 "uci:$engine $engine_args" --engine2 "uci:$engine $engine_args" \
    --cwd1 "$work" --cwd2 "$work" --games "$games" --concurrency "$concurrency" --tc "$tc" \
    --openings "$work/openings.txt" --pgn "$work/games.pgn" | tail -n 4
  pgns=("$work/games.pgn")
fi

step "positions: $work/positions.txt from ${pgns[*]}"
node "$ROOT/scripts/tune/positions.js" --per-game "$per_game" --seed "$seed" --out "$work/positions.txt" "${pgns[@]}"

step "fit: $tuner, $epochs steps at most, into $out"
"$tuner" --epochs "$epochs" --rate "$rate" --pull "$pull" --seed "$seed" --every 25 --out "$out" "$work/positions.txt"
clang-format-14 --version >/dev/null 2>&1 && clang-format-14 -i --style=file:"$ROOT/.clang-format" "$out"
printf '\ndone: %s\n' "$out"
