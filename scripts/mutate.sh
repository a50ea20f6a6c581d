#!/usr/bin/env bash
# Mutation testing: applies small faults to the engine's source one at a
# time, in a scratch copy of the working tree, and runs the whole test suite
# against each.  A mutant the suite does not fail is reported as a survivor:
# either it is equivalent (no behaviour changed) or a test is missing.
#
# Usage: scripts/mutate.sh [-j N] [-k] [-t REGEX] [LIST] [NUMBER...]
#   LIST     the mutations (default scripts/mutations.txt), one a line:
#              FILE @@ TEXT @@ REPLACEMENT
#            TEXT must occur exactly once in FILE (a fixed string, not a
#            pattern); in TEXT and REPLACEMENT the character ⏎ stands for a
#            line end.  '#' starts a comment line.  REPLACEMENT may be empty.
#   NUMBER   run only these mutations (their numbers in the report)
#   -j N     build and test jobs (default 4)
#   -k       keep the scratch copy (its path is printed)
#   -t REGEX run only the tests whose names match (ctest -R), to see
#            whether those tests alone catch a mutant
#
# Prints one line per mutation: killed (a test failed), SURVIVED,
# stillborn (does not build) or broken (TEXT not found exactly once), then a
# summary.  Exits 1 when any mutant survived or any line is broken.
set -u
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
JOBS=4
KEEP=0
SELECT=()
while [ $# -gt 0 ]; do
  case "$1" in
    -t) SELECT=(-R "$2"); shift 2 ;;
    -j) JOBS=$2; shift 2 ;;
    -j*) JOBS=${1#-j}; shift ;;
    -k) KEEP=1; shift ;;
    *) break ;;
  esac
done
LIST=$ROOT/scripts/mutations.txt
if [ $# -gt 0 ] && [ -f "$1" ]; then LIST=$(cd "$(dirname "$1")" && pwd)/$(basename "$1"); shift; fi
ONLY=("$@")

SCRATCH=$(mktemp -d /tmp/vexa-mutate.XXXXXX)
cleanup() { [ "$KEEP" -eq 1 ] && echo "scratch copy kept: $SCRATCH" || rm -rf "$SCRATCH"; }
trap cleanup EXIT

# The working tree as it stands, committed or not, without build folders.
(cd "$ROOT" && git ls-files -z --cached --others --exclude-standard | tar --null -T - -cf -) | tar -C "$SCRATCH" -xf -
BUILD=$SCRATCH/build
cmake -S "$SCRATCH" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release >/dev/null || { echo "mutate.sh: configure failed" >&2; exit 2; }
cmake --build "$BUILD" -j "$JOBS" >"$SCRATCH/build.log" 2>&1 || { echo "mutate.sh: the unmutated tree does not build" >&2; exit 2; }
ctest --test-dir "$BUILD" -j "$JOBS" >"$SCRATCH/ctest.log" 2>&1 || { echo "mutate.sh: the unmutated suite fails" >&2; exit 2; }

wanted() {
  [ ${#ONLY[@]} -eq 0 ] && return 0
  local n
  for n in "${ONLY[@]}"; do [ "$n" = "$1" ] && return 0; done
  return 1
}

number=0 killed=0 survived=0 stillborn=0 broken=0
SURVIVORS=()
while IFS= read -r entry || [ -n "$entry" ]; do
  case "$entry" in ''|'#'*) continue ;; esac
  number=$((number + 1))
  wanted "$number" || continue
  # An empty replacement: the line may end in " @@" or " @@ ".
  case "$entry" in *' @@') entry="$entry " ;; esac
  file=${entry%% @@ *}
  rest=${entry#* @@ }
  text=${rest%% @@ *}
  replacement=${rest#* @@ }
  [ "$rest" = "$text" ] && replacement=""
  text=${text//⏎/$'\n'}
  replacement=${replacement//⏎/$'\n'}
  target=$SCRATCH/$file
  label="$number $file: ${entry#* @@ }"
  if [ ! -f "$target" ]; then
    echo "broken     $label (no such file)"; broken=$((broken + 1)); continue
  fi
  original=$(cat "$target"; printf x)
  original=${original%x}
  rest_after=${original#*"$text"}
  if [ "$rest_after" = "$original" ] || [ "${rest_after#*"$text"}" != "$rest_after" ]; then
    echo "broken     $label (text not found exactly once)"; broken=$((broken + 1)); continue
  fi
  printf '%s' "${original/"$text"/"$replacement"}" >"$target"
  detail=""
  if ! cmake --build "$BUILD" -j "$JOBS" >"$SCRATCH/mutant-build.log" 2>&1; then
    status=stillborn; stillborn=$((stillborn + 1))
  elif timeout 900 ctest --test-dir "$BUILD" -j "$JOBS" --timeout 120 --stop-on-failure "${SELECT[@]}" >"$SCRATCH/mutant-ctest.log" 2>&1; then
    status=SURVIVED; survived=$((survived + 1)); SURVIVORS+=("$label")
  else
    status=killed; killed=$((killed + 1))
    first=$(grep -m1 -E '\*\*\*(Failed|Timeout|Exception)' "$SCRATCH/mutant-ctest.log" |
      sed -E 's/^.*Test +#[0-9]+: //; s/ \.+.*//; s/ +# GetParam\(\) = .*//')
    [ -n "$first" ] && detail="  [$first]"
  fi
  printf '%-10s %s%s\n' "$status" "$label" "$detail"
  printf '%s' "$original" >"$target"
  touch "$target"
done <"$LIST"

# The last mutant's objects must not stay behind in a kept copy.
cmake --build "$BUILD" -j "$JOBS" >/dev/null 2>&1

echo
echo "mutants: $((killed + survived + stillborn)), killed $killed, survived $survived, stillborn $stillborn, broken lines $broken"
for s in "${SURVIVORS[@]}"; do echo "  survivor: $s"; done
[ "$survived" -eq 0 ] && [ "$broken" -eq 0 ]
