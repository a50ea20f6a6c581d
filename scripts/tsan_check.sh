#!/usr/bin/env bash
# The modern search's threads under ThreadSanitizer: builds vexa and the
# search and UCI tests with -DVEXA_TSAN=ON into build-tsan, runs the modern
# search's tests (several threads sharing the table, threads stopped and
# started again) and the UCI option and protocol tests (which also start the
# built engine as a child), then a UCI session with four threads
# (scripts/tsan_session.sh).  Fails on any ThreadSanitizer report, in the
# tests or in an engine they start, and on any failed test.
#
# Usage: scripts/tsan_check.sh
# Environment: CXX_TSAN, the compiler (default g++); JOBS, the build's jobs
# (default: all processors).

set -u
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD="$ROOT/build-tsan"
CXX_TSAN=${CXX_TSAN:-g++}

cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER="$CXX_TSAN" -DVEXA_TSAN=ON \
  >/dev/null || { echo "tsan_check.sh: cmake configure failed" >&2; exit 1; }
cmake --build "$BUILD" -j "${JOBS:-$(nproc)}" --target vexa vexa_search_tests vexa_uci_tests >/dev/null ||
  { echo "tsan_check.sh: build failed" >&2; exit 1; }

# Each process, the test programs and every engine they start, writes its
# reports into a file of its own here (report.PID).
REPORTS="$BUILD/tsan-reports"
rm -rf "$REPORTS"
mkdir -p "$REPORTS"
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 log_path=$REPORTS/report"

status=0
run() {
  local start=$(date +%s)
  "$@" >"$BUILD/$(basename "$1").log" 2>&1
  local rc=$?
  echo "tsan_check.sh: $(basename "$1"): exit $rc, $(($(date +%s) - start)) s;" \
    "$(grep -E '^\[  (PASSED|FAILED) +\]' "$BUILD/$(basename "$1").log" | tr '\n' ' ')"
  if [ "$rc" -ne 0 ]; then
    echo "tsan_check.sh: $1 failed, see $BUILD/$(basename "$1").log" >&2
    grep -E '^\[  FAILED' "$BUILD/$(basename "$1").log" >&2
    status=1
  fi
}
run "$BUILD/tests/vexa_search_tests" --gtest_filter='ModernSearch*:ModernTimeBudget*'
run "$BUILD/tests/vexa_uci_tests" --gtest_filter='UciOptions.*:UciProtocol.*'

unset TSAN_OPTIONS
bash "$ROOT/scripts/tsan_session.sh" "$BUILD/vexa" || status=1

if ls "$REPORTS"/report.* >/dev/null 2>&1; then
  echo "tsan_check.sh: ThreadSanitizer reported:" >&2
  head -80 "$REPORTS"/report.* >&2
  status=1
fi
exit $status
