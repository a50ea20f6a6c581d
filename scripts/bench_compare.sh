#!/usr/bin/env bash
# Builds two git revisions of vexa (Release) in temporary folders and runs
# the built-in benchmark of both side by side with hyperfine, then prints the
# nodes per second each reports and their ratio.
#
#   scripts/bench_compare.sh [OLD_REV [NEW_REV [RUNS]]]
#
# OLD_REV defaults to the first commit of the history, NEW_REV to HEAD, RUNS
# (whole-process runs per build) to 10.  The benchmark runs in an empty
# folder, so that no book.txt is found.  Needs hyperfine
# (apt-get install -y hyperfine).
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
old_rev=${1:-$(git -C "$repo" rev-list --max-parents=0 HEAD | tail -1)}
new_rev=${2:-HEAD}
runs=${3:-10}

if ! command -v hyperfine >/dev/null; then
    echo "hyperfine is missing: apt-get install -y hyperfine" >&2
    exit 2
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# build REV NAME: a Release build of REV in $work/NAME, the binary at $work/NAME.vexa.
build() {
    local rev=$1 name=$2
    mkdir -p "$work/$name-src"
    git -C "$repo" archive "$rev" | tar -x -C "$work/$name-src"
    cmake -S "$work/$name-src" -B "$work/$name-build" -DCMAKE_BUILD_TYPE=Release -DVEXA_TESTS=OFF >/dev/null
    cmake --build "$work/$name-build" -j >/dev/null
    cp "$work/$name-build/vexa" "$work/$name.vexa"
}

echo "building $old_rev and $new_rev ..."
build "$old_rev" old
build "$new_rev" new
mkdir -p "$work/run"
printf 'bench\nquit\n' >"$work/bench.in"

cd "$work/run"
hyperfine --warmup 1 --runs "$runs" \
    -n "old ($old_rev)" "$work/old.vexa < $work/bench.in" \
    -n "new ($new_rev)" "$work/new.vexa < $work/bench.in"

# The engine's own figure: the median over RUNS runs of "Nodes per second".
nps() {
    for ((i = 0; i < runs; i++)); do
        "$1" <"$work/bench.in" | sed -n 's/^Nodes per second: \([0-9]*\).*/\1/p'
    done | sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'
}
old_nps=$(nps "$work/old.vexa")
new_nps=$(nps "$work/new.vexa")
echo
echo "Nodes per second (median of $runs runs):"
printf '  old %-12s %10d\n' "$old_rev" "$old_nps"
printf '  new %-12s %10d\n' "$new_rev" "$new_nps"
awk -v a="$old_nps" -v b="$new_nps" 'BEGIN {printf "  ratio new/old: %.2f\n", b / a}'
