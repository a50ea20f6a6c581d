#!/usr/bin/env bash
# Builds two git revisions of vexa (Release) in temporary folders and
# measures both side by side: the built-in benchmark's nodes per second and
# the time of "perft 6" from the initial position, in alternating runs (old,
# new, new, old, ...) so that a machine that gets busier or quieter during
# the measurement weighs on both alike.
#
#   scripts/bench_compare.sh [OLD_REV [NEW_REV [RUNS]]]
#
# OLD_REV defaults to the first commit of the history, NEW_REV to HEAD, RUNS
# (rounds of one run of each build) to 10.  Prints the median and the range
# of each figure, and the ratio new/old of the medians with the range of the
# ratios of the single rounds.  The runs are made in an empty folder, so
# that no book.txt is found.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
old_rev=${1:-$(git -C "$repo" rev-list --max-parents=0 HEAD | tail -1)}
new_rev=${2:-HEAD}
runs=${3:-10}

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
printf 'perft 6\nquit\n' >"$work/perft.in"
cd "$work/run"

# bench_nps NAME: the benchmark's own figure.
bench_nps() { "$work/$1.vexa" <"$work/bench.in" | sed -n 's/^Nodes per second: \([0-9]*\).*/\1/p'; }
# perft_ms NAME: the time perft 6 reports.
perft_ms() { "$work/$1.vexa" <"$work/perft.in" | sed -n 's/^Time: \([0-9]*\) ms.*/\1/p'; }

for ((i = 0; i < runs; i++)); do
    if ((i % 2 == 0)); then order="old new"; else order="new old"; fi
    for name in $order; do
        bench_nps "$name" >>"$work/$name.nps"
        perft_ms "$name" >>"$work/$name.perft"
    done
    printf '.'
done
echo

# stats FILE: median, min and max of the numbers in FILE.
stats() { sort -n "$1" | awk '{v[NR] = $1} END {printf "%d %d %d", (v[int((NR + 1) / 2)] + v[int(NR / 2) + 1]) / 2, v[1], v[NR]}'; }
# ratios A B: median, min and max of the round by round quotients B/A.
ratios() {
    paste "$1" "$2" | awk '{print $2 / $1}' | sort -n |
        awk '{v[NR] = $1} END {printf "%.3f %.3f %.3f", (v[int((NR + 1) / 2)] + v[int(NR / 2) + 1]) / 2, v[1], v[NR]}'
}

report() {
    local what=$1 unit=$2 ext=$3
    read -r om olo ohi <<<"$(stats "$work/old.$ext")"
    read -r nm nlo nhi <<<"$(stats "$work/new.$ext")"
    read -r rm rlo rhi <<<"$(ratios "$work/old.$ext" "$work/new.$ext")"
    printf '%s (%s, median and range of %d runs):\n' "$what" "$unit" "$runs"
    printf '  old %-12s %10d  (%d .. %d)\n' "$old_rev" "$om" "$olo" "$ohi"
    printf '  new %-12s %10d  (%d .. %d)\n' "$new_rev" "$nm" "$nlo" "$nhi"
    printf '  new/old: %.3f of the medians; round by round %.3f (%.3f .. %.3f)\n' \
        "$(awk -v a="$om" -v b="$nm" 'BEGIN {print b / a}')" "$rm" "$rlo" "$rhi"
}
report "Benchmark speed" "nodes per second, higher is faster" nps
report "perft 6" "milliseconds, lower is faster" perft
