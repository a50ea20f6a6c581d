#!/usr/bin/env bash
# Soak test of the modern search: many fast games against the Debian peers,
# over UCI and XBoard, with 1 to 4 threads, pondering on and off, part of
# them with the AddressSanitizer + UndefinedBehaviorSanitizer build.  Every
# fault the match runner counts (crash, hang, time, illegal, unparsable,
# protocol) and every sanitizer report in vexa's standard error is listed;
# the summary has one row per configuration.  Exits 1 when vexa made any
# fault or a sanitizer reported anything, 2 on bad usage.
#
# The games are played two at a time (one opening, each colour once) by
# separate runs of scripts/match/match.js; each run gets the next opening of
# scripts/match/openings.txt and the next peer, so the configurations meet
# every peer and opening in turn.
set -u

usage() {
    cat <<EOF
usage: scripts/soak.sh [options]
  -n GAMES     games in all (default 500)
  -s GAMES     of which with the sanitizer build (default 100)
  -j N         games at once (default 5, at most 6)
  -t TC        clock of the release build's games, SECONDS+INCREMENT (default 3+0.03)
  -T TC        clock of the sanitizer build's games (default 6+0.1)
  -o DIR       output folder (default /tmp/vexa-soak-DATE); game logs and PGN go there
  -b DIR       release build folder (default build)
  -B DIR       sanitizer build folder (default build-sanitize, configured with -DVEXA_SANITIZE=ON)
  -p LIST      peers, comma-separated (default all: $ALL_PEERS)
  -r DIR       play nothing: summarise the games already in DIR (a run's output folder)
EOF
}

ROOT=$(cd "$(dirname "$0")/.." && pwd)
ALL_PEERS=fairymax,phalanx,sjeng,hoichess,gnuchess,toga2,glaurung,ethereal
ALL_PEERS_LIST=${ALL_PEERS//,/ }
GAMES=500 SAN_GAMES=100 JOBS=5 TC=3+0.03 SAN_TC=6+0.1
OUT=/tmp/vexa-soak-$(date -u +%Y%m%d-%H%M%S)
BUILD=$ROOT/build SAN_BUILD=$ROOT/build-sanitize PEERS=$ALL_PEERS REPORT_ONLY=
while getopts "n:s:j:t:T:o:b:B:p:r:h" opt; do
    case $opt in
    n) GAMES=$OPTARG ;;
    s) SAN_GAMES=$OPTARG ;;
    j) JOBS=$OPTARG ;;
    t) TC=$OPTARG ;;
    T) SAN_TC=$OPTARG ;;
    o) OUT=$OPTARG ;;
    b) BUILD=$(realpath "$OPTARG") ;;
    B) SAN_BUILD=$(realpath "$OPTARG") ;;
    p) PEERS=$OPTARG ;;
    r) OUT=$OPTARG REPORT_ONLY=1 ;;
    h) usage; exit 0 ;;
    *) usage >&2; exit 2 ;;
    esac
done
shift $((OPTIND - 1))
[ $# -eq 0 ] || { usage >&2; exit 2; }
case "$GAMES$SAN_GAMES$JOBS" in *[!0-9]*) usage >&2; exit 2 ;; esac
if [ "$JOBS" -lt 1 ] || [ "$JOBS" -gt 6 ] || [ "$SAN_GAMES" -gt "$GAMES" ]; then
    echo "soak.sh: -j must be 1 to 6 and -s at most -n" >&2
    exit 2
fi

# The configurations: build, protocol, threads, pondering.
CONFIGS=()
for build in san rel; do
    for proto in uci xboard; do
        for threads in 1 2 3 4; do
            for ponder in off on; do CONFIGS+=("$build $proto $threads $ponder"); done
        done
    done
done
NCONF=$((${#CONFIGS[@]} / 2))

MATCH=$ROOT/scripts/match/match.js
OPENINGS=$ROOT/scripts/match/openings.txt

# The peer's engine argument for match.js and its UCI options, by name.
peer_engine() {
    case $1 in
    fairymax) echo "xboard:/usr/games/fairymax" ;;
    phalanx) echo "xboard:/usr/games/phalanx -l-" ;;
    sjeng) echo "xboard:env HOME=$OUT/home /usr/games/sjeng" ;; # it learns into ~/.sjeng
    hoichess) echo "xboard:/usr/games/hoichess" ;;
    gnuchess) echo "uci:/usr/games/gnuchess --uci" ;;
    toga2) echo "uci:/usr/games/toga2" ;;
    glaurung) echo "uci:/usr/games/glaurung" ;;
    ethereal) echo "uci:/usr/games/ethereal-chess" ;;
    *) return 1 ;;
    esac
}
peer_options() {
    case $1 in
    glaurung) echo "Threads=1" ;; # else it starts one thread a core
    esac
}
IFS=, read -r -a PEER_LIST <<<"$PEERS"
for p in "${PEER_LIST[@]}"; do
    peer_engine "$p" >/dev/null || { echo "soak.sh: unknown peer $p" >&2; exit 2; }
done
mapfile -t OPENING_LINES < <(grep -v '^[[:space:]]*\(#\|$\)' "$OPENINGS")


# The chunks of two games: the sanitizer's first (they take longest), each
# configuration in turn, each chunk with the next opening and the next peer.
CHUNKS=()
add_chunks() { # BUILD_INDEX GAMES
    local n=$((($2 + 1) / 2)) k
    for ((k = 0; k < n; k++)); do
        local c=$(($1 * NCONF + k % NCONF)) round=$((k / NCONF))
        local peer=${PEER_LIST[$(((k + round) % ${#PEER_LIST[@]}))]}
        CHUNKS+=("$c $peer $((${#CHUNKS[@]} % ${#OPENING_LINES[@]}))")
    done
}
add_chunks 0 "$SAN_GAMES"
add_chunks 1 $((GAMES - SAN_GAMES))

# One chunk: a match.js run of two games in its own folder, which gets the
# runner's output (out.txt), the PGN, each game's traffic and each engine's
# standard error (game-N-E.err; vexa is engine 1).
run_chunk() { # NUMBER
    read -r c peer opening <<<"${CHUNKS[$1]}"
    read -r build proto threads ponder <<<"${CONFIGS[$c]}"
    local dir vexa=$BUILD/vexa tc=$TC
    dir=$OUT/chunk-$(printf %03d "$1")
    [ "$build" = san ] && vexa=$SAN_BUILD/vexa tc=$SAN_TC
    mkdir -p "$dir"
    printf '%s\n' "${OPENING_LINES[$opening]}" >"$dir/opening.txt"
    local args=(--games 2 --concurrency 1 --tc "$tc" --openings "$dir/opening.txt" --pgn "$dir/games.pgn"
        --log-dir "$dir" --cwd1 "$dir" --cwd2 "$OUT/home" --engine2 "$(peer_engine "$peer")")
    if [ "$proto" = uci ]; then
        args+=(--engine1 "uci:$vexa" --option1 "Threads=$threads")
    else
        args+=(--engine1 "xboard:$vexa --search modern --threads $threads")
    fi
    [ "$ponder" = on ] && args+=(--ponder1)
    local o
    for o in $(peer_options "$peer"); do args+=(--option2 "$o"); done
    printf '%s\n' "$build $proto $threads $ponder" "$peer" >"$dir/config.txt"
    node "$MATCH" "${args[@]}" >"$dir/out.txt" 2>&1
    echo $? >"$dir/status.txt"
}

# Plays every chunk, JOBS at once.
play_all() {
    [ -d "$ROOT/scripts/match/node_modules/chess.js" ] || { echo "soak.sh: run npm ci in scripts/match first" >&2; exit 2; }
    for v in "$BUILD/vexa" "$SAN_BUILD/vexa"; do
        [ -x "$v" ] || { echo "soak.sh: $v is missing" >&2; exit 2; }
    done
    grep -q 'VEXA_SANITIZE:BOOL=ON' "$SAN_BUILD/CMakeCache.txt" 2>/dev/null ||
        { echo "soak.sh: $SAN_BUILD is not a sanitizer build" >&2; exit 2; }
    mkdir -p "$OUT/home" || exit 2
    echo "soak: ${#CHUNKS[@]} runs of 2 games ($SAN_GAMES with the sanitizer build at $SAN_TC, the rest at $TC)," \
        "$JOBS at once, into $OUT"
    running=0
    for ((i = 0; i < ${#CHUNKS[@]}; i++)); do
        if [ "$running" -ge "$JOBS" ]; then
            wait -n
            running=$((running - 1))
        fi
        run_chunk "$i" &
        running=$((running + 1))
        if [ $((i % 20)) -eq 19 ]; then echo "soak: started $((i + 1)) of ${#CHUNKS[@]} runs ($(($(date +%s) - START)) s)"; fi
    done
    wait
}

START=$(date +%s)
if [ -z "$REPORT_ONLY" ]; then
    play_all
fi

# Tallies, per configuration and per peer: games, W-D-L from vexa's view,
# vexa's faults by kind, the peers' faults, sanitizer reports; every fault and
# report is listed as it is found.
SAN_RE='ERROR: AddressSanitizer|runtime error:|LeakSanitizer'
declare -A G W D L F PF S
bad=0 listed=0
tally() { # KEY W D L
    G[$1]=$((${G[$1]:-0} + $2 + $3 + $4))
    W[$1]=$((${W[$1]:-0} + $2))
    D[$1]=$((${D[$1]:-0} + $3))
    L[$1]=$((${L[$1]:-0} + $4))
}
echo
echo "Faults and reports:"
compgen -G "$OUT/chunk-*" >/dev/null || { echo "soak.sh: no games in $OUT" >&2; exit 2; }
for dir in "$OUT"/chunk-*; do
    cfg=$(sed -n 1p "$dir/config.txt")
    peer=$(sed -n 2p "$dir/config.txt")
    out=$dir/out.txt
    if [ ! -e "$dir/status.txt" ]; then
        echo "  $dir: not finished"
        listed=1
        continue
    fi
    score=$(sed -n 's/^Score of .*: \([0-9]*\)-\([0-9]*\)-\([0-9]*\) (W-D-L).*/\1 \2 \3/p' "$out")
    if [ -z "$score" ]; then
        echo "  $dir: the runner failed (status $(cat "$dir/status.txt")): $(tail -n 1 "$out")"
        F[$cfg]="${F[$cfg]:-} runner"
        F[peer $peer]="${F[peer $peer]:-} runner"
        bad=1 listed=1
        continue
    fi
    read -r w d l <<<"$score"
    tally "$cfg" "$w" "$d" "$l"
    tally "peer $peer" "$w" "$d" "$l"
    faults=$(sed -n 's/^Faults: \(.*\)  (engine1 = .*/\1/p' "$out")
    if [ "$faults" != none ]; then
        # "engine1 crash 1, engine2 time 1": engine 1 is vexa.
        while read -r who kind count; do
            if [ "$who" = engine1 ]; then
                F[$cfg]="${F[$cfg]:-} $kind:$count"
                F[peer $peer]="${F[peer $peer]:-} $kind:$count"
                bad=1
            else
                PF[$cfg]="${PF[$cfg]:-} $peer-$kind:$count"
                PF[peer $peer]="${PF[peer $peer]:-} $kind:$count"
            fi
        done < <(echo "$faults" | tr ',' '\n' | sed 's/^ *//')
        grep '^Game ' "$out" | grep -v -E '\((checkmate|stalemate|threefold repetition|fifty-move rule|insufficient material|[^()]* resigns)\)' |
            sed "s|^|  $cfg vs $peer, $dir: |"
        listed=1
    fi
    for err in "$dir"/game-*-1.err; do
        [ -e "$err" ] || continue
        n=$(grep -c -E "$SAN_RE" "$err")
        if [ "$n" -gt 0 ]; then
            S[$cfg]=$((${S[$cfg]:-0} + n))
            S[peer $peer]=$((${S[peer $peer]:-0} + n))
            bad=1 listed=1
            echo "  $cfg vs $peer: $n sanitizer line(s) in $err:"
            grep -E "$SAN_RE" "$err" | head -n 3 | sed 's/^/      /'
        fi
    done
done
[ "$listed" -eq 0 ] && echo "  none"

# "crash:1 time:2 crash:1" -> "crash:2 time:2"; "" -> "none".
sum_faults() {
    tr ' ' '\n' <<<"$1" | awk -F: 'NF { if (!($1 in n)) order[k++] = $1; n[$1] += ($2 == "" ? 1 : $2) }
        END { if (!k) printf "none"; for (i = 0; i < k; i++) printf "%s%s:%d", (i ? " " : ""), order[i], n[order[i]] }'
}
row() { # LABEL KEY
    printf '%-25s %6d %14s  %-22s %-22s %d\n' "$1" "${G[$2]:-0}" "${W[$2]:-0}-${D[$2]:-0}-${L[$2]:-0}" \
        "$(sum_faults "${F[$2]:-}")" "$(sum_faults "${PF[$2]:-}")" "${S[$2]:-0}"
}
echo
printf '%-25s %6s %14s  %-22s %-22s %s\n' configuration games W-D-L "vexa faults" "peer faults" sanitizer
total=0
for cfg in "${CONFIGS[@]}"; do
    [ -n "${G[$cfg]:-}${F[$cfg]:-}" ] || continue
    total=$((total + ${G[$cfg]:-0}))
    read -r build proto threads ponder <<<"$cfg"
    row "$build $proto t$threads ponder-$ponder" "$cfg"
done
echo
printf '%-25s %6s %14s  %-22s %-22s %s\n' peer games W-D-L "vexa faults" "peer faults" sanitizer
for p in $ALL_PEERS_LIST; do
    [ -n "${G[peer $p]:-}${F[peer $p]:-}" ] && row "$p" "peer $p"
done
if [ -z "$REPORT_ONLY" ]; then
    echo "soak: $total games in $(($(date +%s) - START)) s; output in $OUT"
else
    echo "soak: $total games in $OUT"
fi
if [ "$bad" -ne 0 ]; then
    echo "soak: FAILED (vexa faults or sanitizer reports above)"
    exit 1
fi
echo "soak: no fault of vexa's and no sanitizer report"
