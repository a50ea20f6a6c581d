#!/usr/bin/env bash
# Runs a fixed set of console and XBoard sessions with fixed-depth searches,
# perft counts and the benchmark on two builds of vexa and compares what they
# print.  Lines that depend on the clock (times, speeds) are left out.
#
#   scripts/compare_outputs.sh OLD_BINARY NEW_BINARY [KEEP_DIR]
#
# A speed change must leave every line the same: any difference means the
# search visited other nodes or chose another move.  With KEEP_DIR the
# outputs of both builds stay there for inspection.
set -euo pipefail

if [ $# -lt 2 ]; then
    echo "usage: $0 OLD_BINARY NEW_BINARY [KEEP_DIR]" >&2
    exit 2
fi
old=$(realpath "$1")
new=$(realpath "$2")
here=$(cd "$(dirname "$0")/.." && pwd)
suite="$here/tests/data/perft_suite.epd"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
keep=${3:-}

bench_fen="1rb2rk1/p4ppp/1p1qp1n1/3n2N1/2pP4/2P3P1/PPQ2PBP/R1B1R1K1 w - -"

# suite_fen N: the position of line N of the perft suite.
suite_fen() { sed -n "${1}p" "$suite" | cut -d';' -f1 | sed 's/ *$//'; }

# repeat WORD N: WORD on N lines.
repeat() { for ((i = 0; i < $2; i++)); do echo "$1"; done; }

make_sessions() {
    local dir=$1
    printf 'sd 5\non\nquit\n' >"$dir/start_sd5"
    printf 'bench\nquit\n' >"$dir/bench"
    printf 'sb %s\nsd 4\non\nquit\n' "$bench_fen" >"$dir/bench_sd4"
    printf 'sb %s\nsd 6\non\nquit\n' "$bench_fen" >"$dir/bench_sd6"
    for n in 1 2 3 13 37 47 55 59 65 69 119 120 122 125 126 127 128; do
        printf 'sb %s\nsd 5\non\nquit\n' "$(suite_fen $n)" >"$dir/suite${n}_sd5"
        printf 'sb %s\nperft 3\nquit\n' "$(suite_fen $n)" >"$dir/suite${n}_perft3"
    done
    # Self-play games: repetitions, the fifty-move count, promotions.
    { echo "sd 4"; repeat on 80; echo quit; } >"$dir/game_start"
    { echo "sb $(suite_fen 2)"; echo "sd 3"; repeat on 80; echo quit; } >"$dir/game_kiwipete"
    { echo "sb $(suite_fen 122)"; echo "sd 4"; repeat on 60; echo quit; } >"$dir/game_promotions"
    { echo "sb 8/8/4k3/8/8/3K4/8/7R w - -"; echo "sd 5"; repeat on 60; echo quit; } >"$dir/game_rook_ending"
    # Boards that the FEN reader accepts although no game reaches them.
    local odd=("8/8/8/8/8/8/8/4K3 w - -" "k7/8/8/8/8/8/8/K6K w - -" "kk6/8/8/8/8/8/8/K7 b - -"
        "7K/8/8/8/8/8/r7/K6k w - -" "k6K/R7/8/8/8/8/8/7k b - -"
        "4k3/8/8/8/8/8/4R3/4K3 w - -" "4k3/8/8/8/8/8/8/4K3" "4k3/8/8/8/8/8/8/PPPPK3 w - -")
    local k=0
    for fen in "${odd[@]}"; do
        printf 'sb %s\nsd 4\non\nquit\n' "$fen" >"$dir/odd${k}_sd4"
        printf 'sb %s\nperft 3\nquit\n' "$fen" >"$dir/odd${k}_perft3"
        k=$((k + 1))
    done
    # XBoard: side changes, undo and remove between searches.
    { printf 'xboard\nprotover 2\nnew\nsd 4\npost\n'; repeat go 6
      printf 'white\ngo\nundo\ngo\nblack\ngo\nremove\ngo\ngo\nforce\ne7e5\nundo\nundo\ngo\ngo\nquit\n'; } >"$dir/xboard_game"
    { printf 'xboard\nnew\nsetboard %s\nsd 5\npost\ngo\ngo\ngo\ngo\nquit\n' "$bench_fen"; } >"$dir/xboard_setboard"
}

# run_fed BINARY SESSION: the XBoard engine hears its GUI while it thinks,
# so a command written behind "go" would cut that search short.  Here each
# line goes alone, followed by "ping N", and the next one only after
# "pong N": every search runs to its own end, as a GUI that waits for the
# engine's move would have it.
run_fed() {
    local bin=$1 session=$2 n=0 line reply pid
    # After "quit" the ping has no reader: a failed write, not a signal.
    trap '' PIPE
    rm -f "$work/to_engine" "$work/from_engine"
    mkfifo "$work/to_engine" "$work/from_engine"
    (cd "$work/run" && exec "$bin" <"$work/to_engine" >"$work/from_engine") &
    pid=$!
    exec 3>"$work/to_engine" 4<"$work/from_engine"
    while IFS= read -r line; do
        n=$((n + 1))
        printf '%s\nping %d\n' "$line" "$n" >&3 || break
        while IFS= read -r -t 600 reply <&4; do
            printf '%s\n' "$reply"
            [ "$reply" = "pong $n" ] && break
        done
    done <"$session"
    exec 3>&-
    cat <&4
    exec 4<&-
    wait "$pid" || true
}

# run BINARY OUT_DIR: every session through the binary, clock lines removed.
run_all() {
    local bin=$1 out=$2
    mkdir -p "$out"
    for s in "$work/sessions"/*; do
        case $(basename "$s") in
            xboard_*) run_fed "$bin" "$s" ;;
            *) (cd "$work/run" && "$bin" <"$s") ;;
        esac |
            grep -v -E '^(vexa> )*(Time: [0-9]+ ms|Best time: |Nodes per second: )' |
            sed -E 's/^([0-9]+ -?[0-9]+) [0-9]+ ([0-9]+)( |$)/\1 _ \2\3/' >"$out/$(basename "$s")"
    done
}

mkdir -p "$work/sessions" "$work/run"
make_sessions "$work/sessions"
run_all "$old" "$work/old"
run_all "$new" "$work/new"
if [ -n "$keep" ]; then
    mkdir -p "$keep"
    rm -rf "$keep/old" "$keep/new"
    cp -r "$work/old" "$work/new" "$keep/"
fi
count=$(ls "$work/sessions" | wc -l)
if diff -r "$work/old" "$work/new"; then
    echo "identical output in all $count sessions"
else
    echo "OUTPUT DIFFERS" >&2
    exit 1
fi
