#!/usr/bin/env bash
# Headless xboard match with vexa speaking UCI: Debian's polyglot adapter runs
# vexa (which enters UCI mode on polyglot's "uci") and plays it as xboard's
# first engine against fairymax.  The match itself and its result checks are
# scripts/xboard_match.sh's, called with polyglot as the engine command; on
# top of them this script reads polyglot's log of the UCI traffic and fails
# when a "go" went without exactly one "bestmove" (a search ended by "stop",
# such as a ponder search on the wrong move, may answer after the next "go"
# was sent: polyglot does not wait for that answer), when vexa answered
# "bestmove 0000" or an "info string" (a move list it refused, a line it
# dropped; the line that names a book move is news, not a complaint), or
# when a vexa process did not exit with status 0.
#
# Usage: scripts/polyglot_match.sh [options]
#   -b PATH   vexa binary                 (env VEXA_BIN,  default build/vexa in the repo)
#   -n N      number of games             (env GAMES,     default 4)
#   -t TC     xboard -tc value, M or M:SS (env TC,        default 0:10)
#   -i SEC    increment per move          (env INC,       default 0.1)
#   -m N      draw after N moves per side (env MAX_MOVES, default 200; 0 = no cap)
#   -o DIR    output folder               (env OUT_DIR,   default: fresh mktemp -d)
#
# Needs (Debian): polyglot xboard fairymax xvfb xauth.
# Files left in the output folder: those of xboard_match.sh, and
#   polyglot.log   polyglot's log of both sides of its traffic, all games

set -u

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export PATH="$PATH:/usr/games"

VEXA_BIN=${VEXA_BIN:-$ROOT/build/vexa}
GAMES=${GAMES:-4}
TC=${TC:-0:10}
INC=${INC:-0.1}
MAX_MOVES=${MAX_MOVES:-200}
OUT_DIR=${OUT_DIR:-}

usage() { sed -n '2,/^$/s/^# \{0,1\}//p' "${BASH_SOURCE[0]}"; exit 2; }

while getopts "b:n:t:i:m:o:h" opt; do
  case $opt in
    b) VEXA_BIN=$OPTARG ;;
    n) GAMES=$OPTARG ;;
    t) TC=$OPTARG ;;
    i) INC=$OPTARG ;;
    m) MAX_MOVES=$OPTARG ;;
    o) OUT_DIR=$OPTARG ;;
    *) usage ;;
  esac
done
shift $((OPTIND - 1))
[ $# -eq 0 ] || usage

die() { echo "polyglot_match: $*" >&2; exit 2; }

POLYGLOT=$(command -v polyglot) || die "polyglot not found; install with: apt-get install -y polyglot"
MATCH=$ROOT/scripts/xboard_match.sh
[ -x "$MATCH" ] || die "$MATCH is missing"
case $VEXA_BIN in /*) ;; *) VEXA_BIN=$ROOT/$VEXA_BIN ;; esac
[ -x "$VEXA_BIN" ] || die "no executable engine at $VEXA_BIN (build it first, or pass -b)"
[[ $VEXA_BIN =~ [[:space:]] ]] && die "the engine command cannot hold a path with spaces: $VEXA_BIN"

if [ -z "$OUT_DIR" ]; then
  OUT_DIR=$(mktemp -d /tmp/polyglot_match.XXXXXX) || die "mktemp failed"
fi
mkdir -p "$OUT_DIR" || die "cannot create $OUT_DIR"
OUT_DIR=$(cd "$OUT_DIR" && pwd)
[[ $OUT_DIR =~ [[:space:]] ]] && die "the output folder cannot hold spaces: $OUT_DIR"
PGLOG=$OUT_DIR/polyglot.log
rm -f "$PGLOG"

# polyglot starts vexa in its own working folder (xboard's engine folder,
# where xboard_match.sh puts the book) and logs into the output folder.
"$MATCH" -c "$POLYGLOT -noini -ec $VEXA_BIN -log true -lf $PGLOG" \
  -n "$GAMES" -t "$TC" -i "$INC" -m "$MAX_MOVES" -o "$OUT_DIR"
MATCH_RC=$?

FAILURES=()
fail() { FAILURES+=("$*"); }

if [ ! -s "$PGLOG" ]; then
  fail "polyglot wrote no log at $PGLOG"
else
  # The UCI side of the log: "<stamp> Adapter->Engine: <line>" and
  # "<stamp> Engine->Adapter: <line>".  One engine process per
  # "Adapter->Engine: uci" line.
  while IFS=$'\t' read -r kind text; do
    case $kind in
      fail) fail "$text" ;;
      note) echo "uci: $text" ;;
    esac
  done < <(awk '
    function side_of(pos,    n, f, moves, stm) {
      # side to move after a "position" command
      n = split(pos, f, " ")
      moves = 0; stm = "w"
      if (f[2] == "fen") stm = f[4]
      for (k = 3; k <= n; k++) if (f[k] == "moves") { moves = n - k; break }
      if (moves % 2 == 1) stm = (stm == "w") ? "b" : "w"
      return stm
    }
    / Adapter->Engine: uci$/ { starts++ }
    / Engine->Adapter: uciok$/ { handshakes++ }
    / Adapter->Engine: position / { pos = $0; sub(/^.* Adapter->Engine: /, "", pos) }
    / Adapter->Engine: stop$/ { if (searching) stopped = searching }
    / Adapter->Engine: go( |$)/ {
      if (searching > stopped) printf "fail\ta \"go\" was sent while a search was running: %s\n", $0
      searching++; gos++; go_at = $1
      own = ""; stm = side_of(pos)
      n = split($0, f, " ")
      for (k = 1; k < n; k++) if (f[k] == (stm == "w" ? "wtime" : "btime")) own = f[k + 1]
      if (own != "" && (lowest == "" || own + 0 < lowest + 0)) lowest = own
      next
    }
    / Engine->Adapter: bestmove / {
      bests++
      if (!searching) printf "fail\ta \"bestmove\" came without a search: %s\n", $0
      else if (searching == 1) { took = ($1 - go_at) * 1000; if (took > longest) longest = took }
      if (searching) searching--
      if (stopped) stopped--
      if ($0 ~ / bestmove 0000/) printf "fail\tvexa answered bestmove 0000: %s\n", $0
      next
    }
    / Engine->Adapter: info string / && !/ Engine->Adapter: info string book move [a-h][1-8][a-h][1-8][nbrq]?$/ {
      printf "fail\tvexa reported: %s\n", $0
    }
    /Child exited with status / {
      exits++; st = $0; sub(/^.*Child exited with status /, "", st); sub(/\.$/, "", st)
      if (st != "0") printf "fail\ta vexa process exited with status %s\n", st
    }
    END {
      if (starts == 0) printf "fail\tpolyglot never started vexa\n"
      if (handshakes != starts) printf "fail\t%d vexa processes, %d answered uciok\n", starts, handshakes
      if (gos != bests) printf "fail\t%d go commands, %d bestmove answers\n", gos, bests
      if (exits != starts) printf "fail\t%d vexa processes started, %d exits logged\n", starts, exits
      printf "note\t%d vexa processes, %d searches, %d bestmoves; longest search %.0f ms; lowest own clock at a go: %s ms\n", starts, gos, bests, longest, (lowest == "" ? "?" : lowest)
    }
  ' "$PGLOG")
fi

if [ "$MATCH_RC" -ne 0 ]; then
  fail "scripts/xboard_match.sh failed (status $MATCH_RC; its report is above)"
fi
if [ ${#FAILURES[@]} -gt 0 ]; then
  echo "polyglot match FAILED:"
  printf '  %s\n' "${FAILURES[@]}"
  exit 1
fi
echo "polyglot match PASSED"
exit 0
