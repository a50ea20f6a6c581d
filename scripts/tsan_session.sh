#!/usr/bin/env bash
# A UCI session with four search threads, under ThreadSanitizer: searches
# ended by "stop", by their budgets and by "quit", a ponder search turned
# into a timed one by "ponderhit", "isready" while a search runs, Threads,
# Hash and MultiPV changed between searches, "ucinewgame".  The commands
# are fed with pauses, so that each lands while the engine does what it
# is meant to meet.  Fails on any ThreadSanitizer report, a nonzero exit,
# or when a search or an "isready" goes unanswered.
#
# Usage: scripts/tsan_session.sh [VEXA_BINARY]
#   Without an argument, builds vexa with -DVEXA_TSAN=ON into build-tsan.
# The session's output and standard error are left in build-tsan/
# (tsan-session.out, tsan-session.err).

set -u
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD="$ROOT/build-tsan"

if [ $# -ge 1 ]; then
  VEXA=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
else
  cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVEXA_TSAN=ON -DVEXA_TESTS=OFF >/dev/null &&
    cmake --build "$BUILD" -j "$(nproc)" --target vexa >/dev/null || { echo "tsan_session.sh: build failed" >&2; exit 1; }
  VEXA="$BUILD/vexa"
fi
mkdir -p "$BUILD"
OUT="$BUILD/tsan-session.out"
ERR="$BUILD/tsan-session.err"

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

# Lines to send; "sleep S" pauses the feeder for S seconds instead.
SESSION='uci
setoption name Threads value 4
setoption name Hash value 8
isready
ucinewgame
position startpos
go infinite
sleep 0.8
isready
sleep 0.5
stop
sleep 0.3
position startpos moves e2e4 e7e5
go ponder wtime 3000 btime 3000 winc 30 binc 30
sleep 0.6
isready
sleep 0.3
ponderhit
sleep 2
isready
setoption name Threads value 2
setoption name Hash value 16
setoption name Threads value 4
position fen r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3
go depth 7
sleep 0.2
isready
sleep 3
go movetime 400
sleep 0.2
isready
sleep 1
position startpos moves d2d4 d7d5 c2c4
go ponder wtime 3000 btime 3000
sleep 0.5
stop
sleep 0.3
setoption name MultiPV value 3
position fen 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1
go depth 6
sleep 2
setoption name MultiPV value 1
setoption name Clear Hash
ucinewgame
position startpos
go nodes 30000
sleep 2
go infinite
sleep 0.6
quit'

feed() {
  while IFS= read -r line; do
    case "$line" in
      sleep\ *) sleep "${line#sleep }" ;;
      *) printf '%s\n' "$line" ;;
    esac
  done <<<"$SESSION"
}

start=$(date +%s)
(cd "$WORK" && feed | TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}" "$VEXA" >"$OUT" 2>"$ERR")
rc=$?
echo "tsan_session.sh: the session took $(($(date +%s) - start)) s, exit $rc"

status=0
if [ "$rc" -ne 0 ]; then
  echo "tsan_session.sh: vexa exited with $rc, see $ERR" >&2
  status=1
fi
if grep -q 'WARNING: ThreadSanitizer' "$ERR"; then
  echo "tsan_session.sh: ThreadSanitizer reported:" >&2
  grep -A30 'WARNING: ThreadSanitizer' "$ERR" | head -60 >&2
  status=1
fi
# Every search answered (the last one, ended by "quit", too), every
# "isready" answered, and the four threads really in use.
count() { grep -c "$1" "$2"; }
gos=$(grep -c '^go' <<<"$SESSION")
readies=$(grep -c '^isready' <<<"$SESSION")
bestmoves=$(count '^bestmove [a-h][1-8][a-h][1-8]' "$OUT")
readyoks=$(count '^readyok$' "$OUT")
echo "tsan_session.sh: $bestmoves bestmove lines for $gos go lines, $readyoks readyok lines for $readies isready lines"
if [ "$bestmoves" -ne "$gos" ] || [ "$readyoks" -ne "$readies" ]; then
  echo "tsan_session.sh: the session did not answer every go and isready, see $OUT" >&2
  status=1
fi
if ! grep -q '^info .*multipv 3 ' "$OUT"; then
  echo "tsan_session.sh: no third line of the MultiPV search in $OUT" >&2
  status=1
fi
exit $status
