#!/usr/bin/env bash
# Builds the libFuzzer targets (clang++-14, ASan + UBSan) into build-fuzz and
# runs each of them for the given number of seconds, all at once.
# Exits non-zero when a build fails or any target leaves a crash, leak,
# time-out or out-of-memory artifact.
#
# Usage: scripts/fuzz.sh [SECONDS] [TARGET...]
#   SECONDS   run time per target (default 60); a target still running a
#             minute past it is killed and counts as failed
#   TARGET    fen console xboard book uci (default: all five)
# Environment:
#   FUZZ_FORK=N   run each target as N fuzzing processes (libFuzzer -fork=N);
#                 in that mode a crash is recorded and fuzzing goes on
#   CXX_FUZZ      the clang++ to build with (default clang++-14)
#
# Seeds are read from fuzz/corpus/<target>/ (committed); what the fuzzer
# finds is kept in fuzz/corpus-run/<target>/ (ignored by git) and grows
# from run to run.  Logs and artifacts go to build-fuzz/fuzz-runs/ (FUZZ_RUNS_DIR to change).

set -u
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
SECONDS_PER_TARGET=${1:-60}
shift || true
TARGETS=("$@")
[ ${#TARGETS[@]} -eq 0 ] && TARGETS=(fen console xboard book uci)
CXX_FUZZ=${CXX_FUZZ:-clang++-14}
FUZZ_FORK=${FUZZ_FORK:-0}
BUILD="$ROOT/build-fuzz"
RUNS=${FUZZ_RUNS_DIR:-$BUILD/fuzz-runs}

case "$SECONDS_PER_TARGET" in
  ''|*[!0-9]*) echo "fuzz.sh: seconds must be a whole number: $SECONDS_PER_TARGET" >&2; exit 2 ;;
esac

max_len() {
  case "$1" in
    fen) echo 256 ;;
    book) echo 4096 ;;
    *) echo 1024 ;;
  esac
}
dict() {
  case "$1" in
    fen|book) echo "$ROOT/fuzz/dict/fen.dict" ;;
    *) echo "$ROOT/fuzz/dict/$1.dict" ;;
  esac
}

GENERATOR=()
command -v ninja >/dev/null 2>&1 && GENERATOR=(-G Ninja)
if [ ! -f "$BUILD/CMakeCache.txt" ]; then
  cmake -S "$ROOT" -B "$BUILD" "${GENERATOR[@]}" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER="$CXX_FUZZ" \
    -DVEXA_FUZZ=ON -DVEXA_TESTS=OFF >/dev/null || { echo "fuzz.sh: cmake configure failed" >&2; exit 1; }
fi
BINARIES=()
for t in "${TARGETS[@]}"; do BINARIES+=("${t}_fuzz"); done
cmake --build "$BUILD" -j "$(nproc)" --target "${BINARIES[@]}" || { echo "fuzz.sh: build failed" >&2; exit 1; }

mkdir -p "$RUNS"
declare -A PIDS
for t in "${TARGETS[@]}"; do
  corpus="$ROOT/fuzz/corpus-run/$t"
  artifacts="$RUNS/artifacts-$t"
  mkdir -p "$corpus" "$artifacts"
  rm -f "$artifacts"/*
  fork=()
  [ "$FUZZ_FORK" -gt 0 ] && fork=(-fork="$FUZZ_FORK" -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1)
  # libFuzzer stops at -max_total_time between inputs and an input at
  # -timeout; should it hang all the same (a stuck thread), the outer
  # timeout ends it, as a failure.
  timeout -k 10 "$((SECONDS_PER_TARGET + 60))" "$BUILD/fuzz/${t}_fuzz" "$corpus" "$ROOT/fuzz/corpus/$t" \
    "${fork[@]}" -max_total_time="$SECONDS_PER_TARGET" -timeout=10 -rss_limit_mb=2048 \
    -max_len="$(max_len "$t")" -dict="$(dict "$t")" -print_final_stats=1 \
    -artifact_prefix="$artifacts/" >"$RUNS/$t.log" 2>&1 &
  PIDS[$t]=$!
done

status=0
for t in "${TARGETS[@]}"; do
  wait "${PIDS[$t]}"
  rc=$?
  artifacts=$(ls "$RUNS/artifacts-$t" 2>/dev/null | grep -E '^(crash|leak|timeout|oom)-' || true)
  last=$(grep -E "^#[0-9]+:?[[:space:]]+(DONE|pulse|NEW|REDUCE|INITED|cov:)" "$RUNS/$t.log" | tail -1)
  stats=$(grep -E '^stat::(number_of_executed_units|peak_rss_mb)' "$RUNS/$t.log" | tr '\n' ' ')
  echo "$t: exit $rc; $last; $stats"
  if [ "$rc" -ne 0 ] || [ -n "$artifacts" ]; then
    status=1
    echo "fuzz.sh: $t failed (log $RUNS/$t.log)" >&2
    [ "$rc" -eq 124 ] || [ "$rc" -eq 137 ] && echo "  killed: still running $((SECONDS_PER_TARGET + 60)) s after its start" >&2
    for a in $artifacts; do echo "  artifact: $RUNS/artifacts-$t/$a" >&2; done
    grep -E 'ERROR|fuzz check failed|SUMMARY' "$RUNS/$t.log" | head -5 >&2
  fi
done
exit $status
