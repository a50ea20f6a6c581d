#!/usr/bin/env bash
# Headless xboard in "Analyze File" mode: xboard loads a game, starts vexa's
# analysis and steps through the game's moves by itself, one every DELAY
# seconds.  From xboard's debug log it checks that vexa follows the game:
# after every move xboard sends, vexa's analysis starts again (a thinking
# line of depth 1 comes before the next move) on the new position (the first
# move of that line is legal there, as vexa's own console confirms), within
# a second; that xboard never reports a bad FEN (a banner line taken for a
# position) nor an illegal move; and that vexa ends with status 0 and
# writes nothing to standard error when xboard goes away.
#
# Usage: scripts/xboard_analysis.sh [-b vexa-binary] [-d delay-seconds] [-o output-folder]
# Needs (Debian): xboard xvfb xauth.  Files left in the output folder:
#   game.pgn, xboard-debug.log, xboard-output.txt, engine.stderr, engine.status

set -u

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export PATH="$PATH:/usr/games"
VEXA_BIN=$ROOT/build/vexa
DELAY=1
OUT_DIR=
while getopts "b:d:o:h" opt; do
  case $opt in
    b) VEXA_BIN=$OPTARG ;;
    d) DELAY=$OPTARG ;;
    o) OUT_DIR=$OPTARG ;;
    *) sed -n '2,/^$/s/^# \{0,1\}//p' "${BASH_SOURCE[0]}"; exit 2 ;;
  esac
done
die() { echo "xboard_analysis: $*" >&2; exit 2; }
case $VEXA_BIN in /*) ;; *) VEXA_BIN=$PWD/$VEXA_BIN ;; esac
[ -x "$VEXA_BIN" ] || die "no executable engine at $VEXA_BIN"
[[ $DELAY =~ ^[0-9]+(\.[0-9]+)?$ ]] || die "delay must be a number of seconds: $DELAY"
for tool in xboard xvfb-run xauth timeout awk; do
  command -v "$tool" >/dev/null 2>&1 || die "$tool not found; install with: apt-get install -y xboard xvfb xauth"
done
[ -n "$OUT_DIR" ] || OUT_DIR=$(mktemp -d /tmp/xboard_analysis.XXXXXX) || die "mktemp failed"
mkdir -p "$OUT_DIR" && OUT_DIR=$(cd "$OUT_DIR" && pwd) || die "cannot create $OUT_DIR"
echo "output folder: $OUT_DIR"

PGN=$OUT_DIR/game.pgn
DEBUG=$OUT_DIR/xboard-debug.log
XBOUT=$OUT_DIR/xboard-output.txt
ERRFILE=$OUT_DIR/engine.stderr
STATUS=$OUT_DIR/engine.status
rm -rf "$DEBUG" "$XBOUT" "$ERRFILE" "$STATUS" "$OUT_DIR/engine-dir" "$OUT_DIR/home" "$OUT_DIR/check"
mkdir -p "$OUT_DIR/engine-dir" "$OUT_DIR/home" "$OUT_DIR/check"
# The engine's folder holds the book, as a user's would: analysis must not
# answer from it.
[ -f "$ROOT/book.txt" ] && cp "$ROOT/book.txt" "$OUT_DIR/engine-dir/"

# A Ruy Lopez, castling included: 16 plies.
cat >"$PGN" <<'EOF'
[Event "analysis"]
[Site "?"]
[Date "2026.12.24"]
[Round "1"]
[White "White"]
[Black "Black"]
[Result "*"]

1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf6 5. O-O Be7 6. Re1 b5 7. Bb3 d6 8. c3 O-O *
EOF
PLIES=16

# The engine runs through a wrapper that keeps its exit status.
WRAPPER=$OUT_DIR/engine.sh
printf '#!/usr/bin/env bash\n%q 2>>%q\necho $? >%q\n' "$VEXA_BIN" "$ERRFILE" "$STATUS" >"$WRAPPER"
chmod +x "$WRAPPER"
: >"$ERRFILE"

# xboard stays in the mode after the last move.  Once the last move has
# been sent and analysed for a while, xboard (and only xboard: vexa must end
# by itself when its input closes) is told to end.
BOUND=$(awk -v p="$PLIES" -v d="$DELAY" 'BEGIN { printf "%d", 30 + p * (d + 1) }')
(
  cd "$OUT_DIR" &&
  HOME=$OUT_DIR/home exec timeout --foreground --kill-after=10 "$BOUND" \
    xvfb-run -a -s "-screen 0 1024x768x24" \
    xboard -noGUI -popupExitMessage false -popupMoveErrors false -saveSettingsOnExit false -soundProgram "" \
      -fcp "$WRAPPER" -fd "$OUT_DIR/engine-dir" -firstComputerString "" \
      -lgf "$PGN" -mode AnalyzeFile -td "$DELAY" \
      -debugMode true -nameOfDebugFile "$DEBUG" -engineDebugOutput 1
) </dev/null >"$XBOUT" 2>&1 &
XBOARD_PID=$!
moves_sent() {
  local n
  n=$(grep -cE '^[0-9]+ >first : [a-h][1-8][a-h][1-8][qrbn]?[ \r]*$' "$DEBUG" 2>/dev/null)
  echo "${n:-0}"
}
for ((waited = 0; waited < BOUND; waited++)); do
  kill -0 "$XBOARD_PID" 2>/dev/null || break
  [ "$(moves_sent)" -ge "$PLIES" ] && { sleep "$DELAY"; sleep 1; break; }
  sleep 1
done
# xboard itself, found by its debug file's name (xvfb-run does not pass a
# signal on to it); then xvfb-run ends and takes its X server with it.
for pid in $(pgrep -f -- "-nameOfDebugFile $DEBUG"); do
  [ "$(cat /proc/"$pid"/comm 2>/dev/null)" = xboard ] && kill -TERM "$pid"
done
wait "$XBOARD_PID" 2>/dev/null
# vexa sees its input close and ends; its wrapper notes the status.
for ((waited = 0; waited < 10; waited++)); do
  [ -s "$STATUS" ] && break
  sleep 1
done

FAILURES=()
fail() { FAILURES+=("$*"); }
[ -s "$DEBUG" ] || fail "xboard wrote no debug log"
[ -f "$DEBUG" ] || : >"$DEBUG"

grep -qi "bad fen" "$DEBUG" "$XBOUT" && fail "xboard reported a bad FEN: $(grep -hi -m1 'bad fen' "$DEBUG" "$XBOUT")"
grep -qE '^[0-9]+ <first : (Illegal move|Error)' "$DEBUG" &&
  fail "vexa said: $(grep -E -m1 '^[0-9]+ <first : (Illegal move|Error)' "$DEBUG" | sed 's/^[0-9]* <first : //')"
grep -qE '^Illegal move' "$DEBUG" && fail "xboard: $(grep -E -m1 '^Illegal move' "$DEBUG")"

# One line per move xboard sent: time, move, then the first depth-1 thinking
# line after it and before anything else xboard sent, with its time ("-" for
# none).  xboard's own "." (status request) lines do not count as sent.
FOLLOWS=$OUT_DIR/follows.txt
awk '
  function flush() { if (move != "") print t0, move, (t1 == "" ? "-" : t1), (pv == "" ? "-" : pv) }
  /^[0-9]+ >first : [a-h][1-8][a-h][1-8][qrbn]?[ \r]*$/ {
    flush(); t0 = $1; move = $4; t1 = ""; pv = ""; next
  }
  /^[0-9]+ >first : / && $4 != "." && $4 != "analyze" { flush(); move = ""; next }
  /^[0-9]+ <first : 1 -?[0-9]+ [0-9]+ [0-9]+/ && move != "" && t1 == "" { t1 = $1; pv = $8 }
  END { flush() }
' "$DEBUG" >"$FOLLOWS"

SENT=$(wc -l <"$FOLLOWS")
[ "$SENT" -eq "$PLIES" ] || fail "xboard sent $SENT moves to vexa, the game has $PLIES"
GAME=()
WORST=0
while read -r t0 move t1 pv; do
  GAME+=("$move")
  if [ "$t1" = - ]; then
    fail "no new analysis after move ${#GAME[@]} ($move)"
    continue
  fi
  ms=$((t1 - t0))
  [ "$ms" -gt "$WORST" ] && WORST=$ms
  [ "$ms" -le 1000 ] || fail "the analysis after move ${#GAME[@]} ($move) began $ms ms later"
  # The analysis's first move must be legal after the game so far: the
  # console answers "Illegal move." otherwise.
  if [ "$pv" = - ]; then
    fail "the analysis after move ${#GAME[@]} ($move) shows no move"
    continue
  fi
  verdict=$(cd "$OUT_DIR/check" && printf '%s\n' "${GAME[@]}" "$pv" quit | "$VEXA_BIN" | grep -cE 'Illegal move|Error')
  [ "$verdict" = 0 ] || fail "after ${GAME[*]} the analysis shows $pv, which the game does not allow"
done <"$FOLLOWS"

[ "$(cat "$STATUS" 2>/dev/null)" = 0 ] || fail "vexa ended with status $(cat "$STATUS" 2>/dev/null || echo '(none: still running or killed)')"
[ -s "$ERRFILE" ] && fail "vexa wrote to standard error: $(head -c 200 "$ERRFILE")"

echo "moves sent: $SENT of $PLIES; the analysis began again at most $WORST ms after a move"
if [ ${#FAILURES[@]} -gt 0 ]; then
  printf 'FAIL: %s\n' "${FAILURES[@]}"
  exit 1
fi
echo "PASS: vexa's analysis followed every move"
