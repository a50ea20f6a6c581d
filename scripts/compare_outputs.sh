#!/usr/bin/env bash
# Runs a fixed set of console, XBoard and UCI sessions with fixed-depth
# searches, perft counts and the benchmark on two builds of vexa and compares
# what they print.  Lines that depend on the clock (times, speeds) are left
# out, and the time and speed fields of UCI's info lines are masked.
#
#   scripts/compare_outputs.sh OLD_BINARY NEW_BINARY [KEEP_DIR]
#
# A speed change must leave every line the same: any difference means the
# search visited other nodes or chose another move.  With KEEP_DIR the
# outputs of both builds stay there for inspection.
#
# Both builds run the classic search.  UCI starts with the modern search in
# builds that have one, so NEW runs its UCI sessions with "--search classic",
# and so does OLD when it knows that option.  When OLD knows "--search" too,
# every session runs a second time with "--search modern" on both builds
# (one thread, searches bounded by depth or nodes, so that the modern
# search's output is as fixed as the classic one's).  What differs
# between a build with the choice of searches and one without is left out
# of both outputs: the option lines of the modern search that "uci" lists
# (Search, Hash, Threads, MultiPV, Clear Hash, UCI_LimitStrength, UCI_Elo),
# the answer "info string unknown option Hash" of a build without them to
# the "setoption name Hash" of uci_book_options, and the console's help line
# of "search".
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
    make_odd_sessions "$dir"
    make_uci_sessions "$dir"
}

# Commands with odd arguments: numbers with signs, blanks and trailing
# text, missing and extra words, unknown words, over-long words.
make_odd_sessions() {
    local dir=$1 long
    long=$(printf 'x%.0s' {1..300})
    printf '%s\n' "st" "x" "st -x" "st - e2e4" "sd +2" "on" "sd 2x" "e7e5" "sd 99999999999999999999" \
        "sd -0003" "perft" "2" "perft 2x" "perft -1" "perft +1" "perft 00000000000000000000001" \
        "st 99999999999" "sd 3" "sb" "sb  " "sb 8/8/8/8/8/8/8/K6k w - -" "perft 2" "new" "undo" "undo" \
        "fen" "d" "eval" "moves" "help" "ON" "e2e4" "Undo" "undo" "$long" "quit" >"$dir/console_odd"
    printf '%s\n' "bye" >"$dir/console_bye"
    printf '%s\n' "sd 2" "e2e4 on" "new sd 1 on" "xboard extra words" "ping 1" "quit" >"$dir/console_then_xboard"
    printf '%s\n' "xboard" "protover 2" "ping" "ping x" "ping -7" "ping +7" "ping 00012" "ping 12x" \
        "ping 99999999999" "ping -99999999999" "ping   5   6" "st" "st x" "st -4" "sd" "sd 200" "sd -200" \
        "sd 2x" "time" "time -5" "time x" "level" "level 40" "level 40 5" "level 40 5:3x 2" "level 0 5:x 2" \
        "level 0 -5 0.5" "level 0 5 -2" "level 0 5 2.123456" "otim 100" "name" "name Someone Else" "ics -" \
        "name Someone" "ics" "name Again" "ics" " ics -" "name Later" "variant" "variant normal" \
        "variant suicide extra" "told" "told a few words" "  told x" "exit" "EXIT" "New" "xboard" "accepted" \
        "rejected x" "computer" "hard" "easy" "random" "." "?" "whispered x" "heardkibitz" "heardshout" \
        "heardsshout" "result" "undo" "remove" "hint" "e2e4" "e7e5" "undo" "remove" "remove" "new" "force" \
        "e2e4" "e7e5" "g1f3" "remove" "nopost" "sd 2" "go" "post" "white" "go" "black" "force" "e9e4" "e7e8" \
        "sd 3" "setboard" "setboard   8/8/8/8/8/8/8/K6k w - -" "hint" "setboard 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1" \
        "hint" "a1a8" "hint" "analyze" "exit" "$long" "quit" >"$dir/xboard_odd"
    # The first line is the one after "xboard": the rest of that line.
    printf '%s\n' "xboard ping 1" "ping 2" "quit" >"$dir/xboard_same_line"
}

# UCI sessions: each line waits for its reply before the next one goes (see
# run_fed_uci), so every search but one that waits for "stop" runs to its
# own bound.  A one-line book makes OwnBook visible.
make_uci_sessions() {
    local dir=$1 zeros cycle="" long
    zeros=$(printf '0%.0s' {1..200})
    for ((i = 0; i < 100; i++)); do cycle+=" g1f3 g8f6 f3g1 f6g8"; done
    long=$(printf 'y%.0s' {1..70000})
    printf '%s\n' "uci" "isready" "ucinewgame" "position startpos" "go depth 4" "quit" >"$dir/uci_basic"
    printf '%s\n' "uci" "position startpos moves e2e4 e7e5 g1f3" "go depth 5" \
        "position startpos moves e2e4 e7e5 g1f3 b8c6" "go depth 4" "quit" >"$dir/uci_moves"
    printf '%s\n' "uci" "position fen $bench_fen" "go depth 4" "position fen   $bench_fen   moves  c2c4  d5c3" \
        "go depth 3" "position fen 8/8/8/8/8/8/8/K6k w - - 0 1" "go depth 3" "position fen" "go depth 2" \
        "position" "position startpos extra moves e2e4" "go depth 2" "position sideways" "go depth 2" \
        "quit" >"$dir/uci_fen"
    printf '%s\n' "uci" "go nodes 5000" "go nodes 0" "go nodes -3" "go nodes +2000" "go nodes 3000x depth 2" \
        "go nodes 99999999999999999999 depth 3" "go depth 3 nodes 1" "quit" >"$dir/uci_nodes"
    printf '%s\n' "uci" "go movetime 0" "go movetime 1" "go movetime -5" "go movetime 100000 depth 3" \
        "go wtime 100000 btime 100000 depth 3" "go wtime 600000 winc 1000 movestogo 5 depth 2" \
        "go btime 0 wtime 0 movestogo -1 depth 1 movetime 0" "go wtime x depth 2" "quit" >"$dir/uci_clock"
    printf '%s\n' "uci" "go depth x nodes 3000" "go depth 3x nodes 3000" "go depth 1x nodes 3000" "go depth 2.5 nodes 3000" "go depth +2" "go depth -1" \
        "go depth 0003" "go depth ${zeros}2" "go depth 2 depth 3" "go depth 200 nodes 5000" "go  depth   2  " \
        "go depth 2 nodes" "go depth 99999999999999999999999 nodes 4000" "go depth -99999999999999999999999" \
        "quit" >"$dir/uci_depth"
    printf '%s\n' "uci" "setoption name OwnBook value maybe" "go depth 2" "setoption name ownbook value FALSE" \
        "go depth 2" "setoption name OwnBook value true" "go depth 2" "setoption name OwnBook value" \
        "setoption name OwnBook" "setoption name OwnBook value false extra" "go depth 2" \
        "setoption name Own Book value true" "go depth 2" "setoption value true name OwnBook" "go depth 2" \
        "setoption name OwnBook value TRUE" "go depth 2" "go depth 2 searchmoves d2d4" "setoption name Hash value 16" \
        "setoption name" "setoption" "setoption name   Ponder   value true" "setoption name Ponder" \
        "setoption OwnBook value false" "go depth 2" "quit" >"$dir/uci_book_options"
    printf '%s\n' "uci" "" "   " "foo bar" "UCI" "Isready" "isready extra words" "Position startpos moves e2e4" \
        "go	depth	2" "ucinewgame now" "go depth 1" "$long" "isready" "stop" "ponderhit" "quit extra" \
        "isready" >"$dir/uci_unknown"
    printf '%s\n' "uci" "position startpos moves e2e5" "go depth 2" "position startpos moves e2e4 xx e7e5" \
        "go depth 2" "position startpos moves e2e4q" "go depth 2" "position startpos moves e2e4 e7e5 E1E2" \
        "position startpos moves e2e4 e7e5 a1a1 d2d4" "go depth 2" \
        "position startpos moves e2e4 abcdefghijklmnopqrstuvwxyz" "go depth 1" \
        "position fen 8/P6k/8/8/8/8/8/K7 w - - 0 1 moves a7a8" "go depth 2" \
        "position fen 8/P6k/8/8/8/8/8/K7 w - - 0 1 moves a7a8n" "go depth 2" \
        "position fen 8/P6k/8/8/8/8/8/K7 w - - 0 1 moves a7a8Q" "go depth 2" "quit" >"$dir/uci_moves_odd"
    printf '%s\n' "uci" "go depth 3 searchmoves e2e4 d2d4" "go searchmoves g1f3 depth 3" "go depth 2 searchmoves e2e5" \
        "go depth 2 searchmoves e2e4 e2e4 e7e5" "go searchmoves depth 2" "position fen 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1" \
        "go mate 1" "go mate 1 depth 3" "go depth 3 mate 2" "go mate x depth 2" "go mate 0 depth 2" "quit" \
        >"$dir/uci_searchmoves_mate"
    printf '%s\n' "uci" "position fen 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1 moves a1a8" "go depth 3" "go depth x" \
        "stop" "go infinite" "stop" "go ponder depth 2" "stop" "go mate 1" "stop" "go" "stop" \
        "position fen 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1" "go depth 2" "quit" >"$dir/uci_no_moves"
    printf '%s\n' "uci" "position startpos moves$cycle" "go depth 1" "position startpos moves$cycle e2e4" \
        "go depth 1" "ucinewgame" "go depth 2" "quit" >"$dir/uci_long_game"
}

# run_fed BINARY SESSION: the XBoard engine hears its GUI while it thinks,
# so a command written behind "go" would cut that search short.  Here each
# line goes alone, followed by "ping N", and the next one only after
# "pong N": every search runs to its own end, as a GUI that waits for the
# engine's move would have it.
run_fed() {
    local bin=$1 session=$2 n=0 line reply pid
    local -a flags=("${@:3}")
    # After "quit" the ping has no reader: a failed write, not a signal.
    trap '' PIPE
    rm -f "$work/to_engine" "$work/from_engine"
    mkfifo "$work/to_engine" "$work/from_engine"
    (cd "$work/run" && exec "$bin" "${flags[@]}" <"$work/to_engine" >"$work/from_engine") &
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

# run_fed_uci BINARY SESSION DIR: the UCI engine hears its GUI while it
# thinks, so each line goes alone: a "go" waits for its "bestmove", any
# other line for the "readyok" of an "isready" sent behind it.  A "go" with
# "stop" on the next line sends both (for searches that wait for it).
run_fed_uci() {
    local bin=$1 session=$2 dir=$3 line reply pid k
    local -a lines flags=("${@:4}")
    trap '' PIPE
    mapfile -t lines <"$session"
    rm -f "$work/to_engine" "$work/from_engine"
    mkfifo "$work/to_engine" "$work/from_engine"
    (cd "$dir" && exec "$bin" "${flags[@]}" <"$work/to_engine" >"$work/from_engine") &
    pid=$!
    exec 3>"$work/to_engine" 4<"$work/from_engine"
    for ((k = 0; k < ${#lines[@]}; k++)); do
        line=${lines[k]}
        if [[ $line =~ ^go([[:space:]]|$) ]]; then
            printf '%s\n' "$line" >&3 || break
            if [ "${lines[k + 1]:-}" = stop ]; then
                printf 'stop\n' >&3 || break
                k=$((k + 1))
            fi
            while IFS= read -r -t 600 reply <&4; do
                printf '%s\n' "$reply"
                [[ $reply == bestmove* ]] && break
            done
        else
            printf '%s\nisready\n' "$line" >&3 || break
            while IFS= read -r -t 600 reply <&4; do
                printf '%s\n' "$reply"
                [ "$reply" = readyok ] && break
            done
        fi
    done
    exec 3>&-
    cat <&4
    exec 4<&-
    wait "$pid" || true
}

# run BINARY OUT_DIR [UCI_FLAG...]: every session through the binary (the
# UCI sessions with the flags), clock lines and the lines above removed.
run_all() {
    local bin=$1 out=$2
    local -a uci_flags=("${@:3}") flags=()
    # The flags of the console and XBoard sessions: the search named, if any.
    if [ "${uci_flags[0]:-}" = --search ]; then flags=("${uci_flags[@]}"); fi
    mkdir -p "$out"
    for s in "$work/sessions"/*; do
        case $(basename "$s") in
            xboard_*) run_fed "$bin" "$s" "${flags[@]}" ;;
            uci_book_*) run_fed_uci "$bin" "$s" "$work/book_run" "${uci_flags[@]}" ;;
            uci_*) run_fed_uci "$bin" "$s" "$work/run" "${uci_flags[@]}" ;;
            *) (cd "$work/run" && "$bin" "${flags[@]}" <"$s") ;;
        esac |
            grep -v -E '^(vexa> )*(Time: [0-9]+ ms|Best time: |Nodes per second: )' |
            grep -v -E '^option name (Search|Hash|Threads|MultiPV|Clear Hash|UCI_LimitStrength|UCI_Elo) type ' |
            grep -v -x -E 'info string unknown option Hash' |
            grep -v -E '^(vexa> )*search - ' |
            sed -E -e 's/^([0-9]+ -?[0-9]+) [0-9]+ ([0-9]+)( |$)/\1 _ \2\3/' \
                -e '/^info /s/ time [0-9]+/ time _/' -e '/^info /s/ nps [0-9]+/ nps _/' >"$out/$(basename "$s")"
    done
}

mkdir -p "$work/sessions" "$work/run" "$work/book_run"
echo "e2e4 e7e5" >"$work/book_run/book.txt"
make_sessions "$work/sessions"
# An OLD build that knows "--search" runs its UCI sessions with it too.
old_args=()
if "$old" --help 2>&1 | grep -q -e '--search'; then old_args=(--search classic); fi
run_all "$old" "$work/old" "${old_args[@]}"
run_all "$new" "$work/new" --search classic
if [ ${#old_args[@]} -gt 0 ]; then
    run_all "$old" "$work/old/modern" --search modern
    run_all "$new" "$work/new/modern" --search modern
fi
if [ -n "$keep" ]; then
    mkdir -p "$keep"
    rm -rf "$keep/old" "$keep/new"
    cp -r "$work/old" "$work/new" "$keep/"
fi
count=$(ls "$work/sessions" | wc -l)
if [ -d "$work/new/modern" ]; then count="$count (twice: with each search)"; fi
if diff -r "$work/old" "$work/new"; then
    echo "identical output in all $count sessions"
else
    echo "OUTPUT DIFFERS" >&2
    exit 1
fi
