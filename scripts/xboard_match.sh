#!/usr/bin/env bash
# Headless xboard match: vexa (xboard's "first" engine) against Debian's
# fairymax ("second" engine), alternating colours, one fresh engine process per
# game.  Exits 0 only when every game ended by the rules of chess (mate,
# stalemate, repetition, fifty moves, insufficient material, the move cap) and
# nothing went wrong on the way: no illegal move, no false claim, no time
# forfeit, no engine that died or wrote to standard error.
#
# Usage: scripts/xboard_match.sh [options]
#   -b PATH   vexa binary                 (env VEXA_BIN,  default build/vexa in the repo)
#   -c CMD    full first-engine command   (env VEXA_CMD;  overrides -b, e.g. /usr/games/fairymax
#             to try the harness without vexa; use absolute paths, no spaces inside words)
#   -n N      number of games             (env GAMES,     default 4)
#   -t TC     xboard -tc value, M or M:SS (env TC,        default 0:10)
#   -i SEC    increment per move          (env INC,       default 0.1)
#   -m N      draw after N moves per side (env MAX_MOVES, default 200; 0 = no cap)
#   -o DIR    output folder for the PGN and logs (env OUT_DIR, default: fresh mktemp -d)
#   -s CMD    full second-engine command  (env SECOND_CMD; default fairymax; e.g. "$PWD/build/vexa"
#             for vexa against itself, the first engine then usually with "--search modern")
#   -f        only the first engine's losses on time fail the match; the second
#             engine's count as its losses (env FIRST_FLAGS_ONLY=1)
#
# Each game's line ends with the first engine's clock as xboard last gave it
# ("time", before its last move), and the match with their least and median.
#
# Needs (Debian): xboard fairymax xvfb xauth (and coreutils, gawk or mawk).
# Files left in the output folder:
#   games.pgn            the games as xboard saved them
#   xboard-debug.log     xboard's debug log (all traffic to and from both engines)
#   xboard-output.txt    xboard's own stdout/stderr
#   first-engine.stderr  whatever the first engine wrote to standard error
#   first-engine.exits   one line per first-engine process: start, exit status

set -u

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export PATH="$PATH:/usr/games"

VEXA_BIN=${VEXA_BIN:-$ROOT/build/vexa}
VEXA_CMD=${VEXA_CMD:-}
GAMES=${GAMES:-4}
TC=${TC:-0:10}
INC=${INC:-0.1}
MAX_MOVES=${MAX_MOVES:-200}
OUT_DIR=${OUT_DIR:-}
FAIRYMAX=${FAIRYMAX:-/usr/games/fairymax}
SECOND_CMD=${SECOND_CMD:-}
FIRST_FLAGS_ONLY=${FIRST_FLAGS_ONLY:-0}

usage() { sed -n '2,/^$/s/^# \{0,1\}//p' "${BASH_SOURCE[0]}"; exit 2; }

while getopts "b:c:n:t:i:m:o:s:fh" opt; do
  case $opt in
    b) VEXA_BIN=$OPTARG ;;
    c) VEXA_CMD=$OPTARG ;;
    n) GAMES=$OPTARG ;;
    t) TC=$OPTARG ;;
    i) INC=$OPTARG ;;
    m) MAX_MOVES=$OPTARG ;;
    o) OUT_DIR=$OPTARG ;;
    s) SECOND_CMD=$OPTARG ;;
    f) FIRST_FLAGS_ONLY=1 ;;
    *) usage ;;
  esac
done
shift $((OPTIND - 1))
[ $# -eq 0 ] || usage

die() { echo "xboard_match: $*" >&2; exit 2; }

[[ $GAMES =~ ^[1-9][0-9]*$ ]] || die "number of games must be a positive integer: $GAMES"
[[ $TC =~ ^[0-9]+(:[0-5][0-9])?$ ]] || die "time control must be M or M:SS: $TC"
[[ $INC =~ ^[0-9]+(\.[0-9]+)?$ ]] || die "increment must be a number of seconds: $INC"
[[ $MAX_MOVES =~ ^[0-9]+$ ]] || die "move cap must be a number: $MAX_MOVES"

for tool in xboard xvfb-run xauth timeout awk; do
  command -v "$tool" >/dev/null 2>&1 ||
    die "$tool not found; install with: apt-get install -y xboard fairymax xvfb xauth"
done
if [ -z "$SECOND_CMD" ]; then
  [ -x "$FAIRYMAX" ] || die "fairymax not found at $FAIRYMAX; install with: apt-get install -y fairymax"
  SECOND_CMD=$FAIRYMAX
fi

# The first engine: vexa unless another command is given.
if [ -n "$VEXA_CMD" ]; then
  FIRST_CMD=$VEXA_CMD
  FIRST_NAME=$(basename "${VEXA_CMD%% *}")
else
  case $VEXA_BIN in /*) ;; *) VEXA_BIN=$ROOT/$VEXA_BIN ;; esac
  [ -x "$VEXA_BIN" ] || die "no executable engine at $VEXA_BIN (build it first, or pass -b / -c)"
  [[ $VEXA_BIN =~ [[:space:]] ]] && die "xboard cannot start an engine whose path has spaces: $VEXA_BIN"
  FIRST_CMD=$VEXA_BIN
  FIRST_NAME=vexa
fi
SECOND_NAME=$(basename "${SECOND_CMD%% *}")
[ "$SECOND_NAME" = "$FIRST_NAME" ] && SECOND_NAME="$SECOND_NAME (second)"

if [ -z "$OUT_DIR" ]; then
  OUT_DIR=$(mktemp -d /tmp/xboard_match.XXXXXX) || die "mktemp failed"
fi
mkdir -p "$OUT_DIR" || die "cannot create $OUT_DIR"
OUT_DIR=$(cd "$OUT_DIR" && pwd)
echo "output folder: $OUT_DIR"

PGN=$OUT_DIR/games.pgn
DEBUG=$OUT_DIR/xboard-debug.log
XBOUT=$OUT_DIR/xboard-output.txt
ERRFILE=$OUT_DIR/first-engine.stderr
EXITS=$OUT_DIR/first-engine.exits
ENGINE_DIR=$OUT_DIR/first-engine-dir
OPP_DIR=$OUT_DIR/second-engine-dir
rm -rf "$PGN" "$DEBUG" "$XBOUT" "$ERRFILE" "$EXITS" "$ENGINE_DIR" "$OPP_DIR" "${OUT_DIR:?}/home"
mkdir -p "$ENGINE_DIR" "$OPP_DIR" "${OUT_DIR:?}/home"
: >"$ERRFILE"
: >"$EXITS"

# vexa reads book.txt from its working directory.
if [ -f "$ROOT/book.txt" ]; then
  cp "$ROOT/book.txt" "$ENGINE_DIR/book.txt"
  cp "$ROOT/book.txt" "$OPP_DIR/book.txt"
  echo "book: $ROOT/book.txt copied into the engine folder"
else
  echo "book: $ROOT/book.txt does not exist; the engine runs without one"
fi

# The first engine runs through a wrapper that records how each process ended
# and keeps its standard error apart, so a crash shows up even where xboard
# only sees a silent engine losing on time.
WRAPPER=$OUT_DIR/first-engine.sh
{
  echo '#!/usr/bin/env bash'
  printf 'exits=%q\nerrfile=%q\n' "$EXITS" "$ERRFILE"
  if [ -n "$VEXA_CMD" ]; then printf 'cmd=(%s)\n' "$VEXA_CMD"; else printf 'cmd=(%q)\n' "$VEXA_BIN"; fi
  cat <<'EOF'
echo "start $$" >>"$exits"
# xboard signals engines that do not say sigint=0 / sigterm=0 (SIGINT while
# they think, SIGTERM after "quit"): pass the signals on, and note SIGTERM so
# that the exit status it causes is not taken for a crash.  Started in the
# background, the engine itself ignores SIGINT; vexa says sigint=0 anyway.
term=0
trap 'kill -INT "$child" 2>/dev/null' INT
trap 'term=1; kill -TERM "$child" 2>/dev/null' TERM
"${cmd[@]}" 0<&0 2>>"$errfile" &
child=$!
echo "child $$ $child" >>"$exits"
while :; do
  wait "$child"; rc=$?
  kill -0 "$child" 2>/dev/null || break
done
if [ "$term" = 1 ]; then wait "$child" 2>/dev/null; r=$?; [ "$r" != 127 ] && rc=$r; fi
echo "exit $$ $rc $term" >>"$exits"
exit "$rc"
EOF
} >"$WRAPPER"
chmod +x "$WRAPPER"

# fairymax 5.0b crashes at random on commands it does not know, "computer"
# among them, so it never gets that command.
FIRST_COMPUTER=()
case ${FIRST_CMD%% *} in *fairymax*) FIRST_COMPUTER=(-firstComputerString "") ;; esac

# Time bound: both clocks can hold at most base + cap * increment each; add
# room for engine start-up (xboard waits up to 10 s for an engine without
# ping) and a 50% margin.
BASE_SECONDS=$(awk -v tc="$TC" 'BEGIN { n = split(tc, p, ":"); print (n == 2) ? p[1] * 60 + p[2] : p[1] * 60 }')
CAP_FOR_BOUND=$MAX_MOVES
[ "$MAX_MOVES" -eq 0 ] && CAP_FOR_BOUND=400
BOUND=$(awk -v g="$GAMES" -v b="$BASE_SECONDS" -v i="$INC" -v m="$CAP_FOR_BOUND" \
  'BEGIN { printf "%d", 60 + g * (1.5 * 2 * (b + i * m) + 30) }')

echo "match: $FIRST_NAME ($FIRST_CMD) vs $SECOND_NAME ($SECOND_CMD), $GAMES games, tc $TC + $INC s, move cap $MAX_MOVES, time bound ${BOUND}s"

(
  cd "$OUT_DIR" &&
  HOME=$OUT_DIR/home exec timeout --kill-after=20 "$BOUND" \
    xvfb-run -a -s "-screen 0 1024x768x24" \
    xboard -noGUI \
      -popupExitMessage false -popupMoveErrors false -saveSettingsOnExit false \
      -soundProgram "" -autoCallFlag true \
      -variant normal \
      -fcp "$WRAPPER" -fd "$ENGINE_DIR" "${FIRST_COMPUTER[@]}" \
      -scp "$SECOND_CMD" -sd "$OPP_DIR" -secondComputerString "" \
      -reuseFirst false -reuseSecond false \
      -matchGames "$GAMES" -tc "$TC" -inc "$INC" \
      -testLegality true -testClaims true -checkMates true \
      -materialDraws true -trivialDraws false -ruleMoves 51 -repeatsToDraw 6 \
      -adjudicateDrawMoves "$MAX_MOVES" -adjudicateLossThreshold 0 \
      -saveGameFile "$PGN" -pgnExtendedInfo true \
      -debugMode true -nameOfDebugFile "$DEBUG" -engineDebugOutput 1
) </dev/null >"$XBOUT" 2>&1
XBOARD_RC=$?

FAILURES=()
fail() { FAILURES+=("$*"); }

case $XBOARD_RC in
  0) ;;
  124 | 137) fail "the match hit its time bound of ${BOUND}s and was killed" ;;
  *) fail "xboard exited with status $XBOARD_RC (see $XBOUT)" ;;
esac
[ -s "$DEBUG" ] || fail "xboard wrote no debug log"
[ -f "$PGN" ] || : >"$PGN"
[ -f "$DEBUG" ] || : >"$DEBUG"

# One line per game from the PGN: round, White, Black, result tag, result token
# and game-ending comment, separated by \037 (a tab would let "read" merge
# empty fields).  The game-ending comment is the last {...} right before the
# result token that ends the movetext.
pgn_games() {
  awk '
    function flush() {
      if (!inGame) return
      text = moves
      gsub(/[ \t]+/, " ", text); sub(/ +$/, "", text)
      token = ""; comment = ""
      if (match(text, /(1-0|0-1|1\/2-1\/2|\*)$/)) {
        token = substr(text, RSTART)
        head = substr(text, 1, RSTART - 1); sub(/ +$/, "", head)
        if (head ~ /\}$/) {
          n = length(head); depth = 0
          for (k = n; k > 0; k--) {
            ch = substr(head, k, 1)
            if (ch == "}") depth++
            else if (ch == "{") { depth--; if (depth == 0) break }
          }
          if (k > 0) comment = substr(head, k + 1, n - k - 1)
        }
      }
      printf "%s\037%s\037%s\037%s\037%s\037%s\n", round, white, black, result, token, comment
      inGame = 0; moves = ""; round = "?"; white = "?"; black = "?"; result = "?"
    }
    BEGIN { inGame = 0; round = "?"; white = "?"; black = "?"; result = "?" }
    /^\[Event / { flush(); inGame = 1 }
    /^\[/ {
      inGame = 1
      if (match($0, /^\[[A-Za-z]+ "/)) {
        tag = substr($0, 2, RLENGTH - 3); val = substr($0, RLENGTH + 1); sub(/"\][ \t\r]*$/, "", val)
        if (tag == "Round") round = val
        else if (tag == "White") white = val
        else if (tag == "Black") black = val
        else if (tag == "Result") result = val
      }
      next
    }
    { sub(/\r$/, ""); if (inGame) moves = moves " " $0 }
    END { flush() }
  ' "$PGN"
}

# One line per game from the debug log: game number, colour of the first
# engine, result and reason, separated by \037; from xboard's "New game (N):
# ... (w|b)" line and the result it then sends to the engines.
debug_games() {
  awk '
    function out() {
      if (game == "") return
      if (res == "") { res = geRes; why = geWhy }
      if (res == "") { res = "*"; why = "(game did not end)" }
      printf "%s\037%s\037%s\037%s\n", game, colour, res, why
    }
    /^New game \([0-9]+\): / {
      out()
      game = $0; sub(/^New game \(/, "", game); sub(/\).*/, "", game)
      colour = ($0 ~ /\(w\)[ \t\r]*$/) ? "white" : ($0 ~ /\(b\)[ \t\r]*$/) ? "black" : "?"
      res = ""; why = ""; geRes = ""; geWhy = ""
      next
    }
    game == "" || res != "" { next }
    # what xboard tells the engines at the end of a game: the final verdict
    /^[0-9]+ >(first |second): result / {
      r = $0; sub(/^[0-9]+ >(first |second): result /, "", r)
      res = r; sub(/ .*/, "", res)
      why = r; sub(/^[^ ]* *\{?/, "", why); sub(/\}[ \t\r]*$/, "", why)
      next
    }
    # fall-back when no engine was there to be told: GameEnds(code, text, who)
    /^GameEnds\((26|27|28), / {
      code = substr($0, 10, 2)
      geRes = (code == 26) ? "1-0" : (code == 27) ? "0-1" : "1/2-1/2"
      geWhy = $0; sub(/^GameEnds\([0-9]+, /, "", geWhy); sub(/, [0-9]+\)[ \t\r]*$/, "", geWhy)
    }
    END { out() }
  ' "$DEBUG"
}

# Sort a game end into a category, or into a failure ("FAIL: ...").
# Arguments: result, comment, colour of the first engine.
classify() {
  local res=$1 c=$2 colour=$3 lc
  lc=$(printf '%s' "$c" | tr '[:upper:]' '[:lower:]')
  case $res in
    1-0 | 0-1 | 1/2-1/2) ;;
    *) echo "FAIL: no result ($res)"; return ;;
  esac
  case $lc in
    *forfeit* | *"invalid move"* | *illegal*) echo "FAIL: illegal move"; return ;;
    *"false win claim"* | *"false draw claim"* | *false*) echo "FAIL: false claim"; return ;;
    *"on time"* | *"flag fell"* | *"out of time"* | *"flags fell"*)
      # "White wins on time": the other side's flag fell.
      local winner=""
      case $lc in white*) winner=white ;; black*) winner=black ;; esac
      if [ "$FIRST_FLAGS_ONLY" = 1 ] && [ "$winner" = "$colour" ]; then echo "opponent lost on time"
      else echo "FAIL: time forfeit"; fi
      return ;;
    *"error writing"* | *"error reading"* | *"exited unexpectedly"* | *exits* | *exit* | *crash* | *"failed to start"*)
      echo "FAIL: engine died"; return ;;
    *disconnect* | *abort* | *"bad fen"* | *unexpected* | *killed* | *stuck* | *"user adjudication"*)
      echo "FAIL: abnormal end"; return ;;
  esac
  case $lc in
    *resign*)
      local who=""
      case $lc in white*) who=white ;; black*) who=black ;; esac
      if [ "$who" = "$colour" ] || [ -z "$who" ]; then echo "FAIL: $FIRST_NAME resigned"
      else echo "opponent resigned"; fi
      return ;;
  esac
  local kind
  case $lc in
    *stalemate*) kind=stalemate ;;
    *insufficient* | *material*) kind="insufficient material" ;;
    *checkmate* | *mates*) kind=checkmate ;;
    *repetition* | *3-fold* | *repeat*) kind=repetition ;;
    *50-move* | *fifty* | *"50 move"*) kind="fifty-move rule" ;;
    *"long game"*) kind="move cap" ;;
    *"trivial draw"*) kind="trivial draw" ;;
    *) echo "FAIL: unrecognised end ($c)"; return ;;
  esac
  # A mate decides the game; every other rule ending is a draw.
  if [ "$kind" = checkmate ] && [ "$res" = 1/2-1/2 ]; then echo "FAIL: $kind scored as a draw"; return; fi
  if [ "$kind" != checkmate ] && [ "$res" != 1/2-1/2 ]; then echo "FAIL: $kind scored as $res"; return; fi
  echo "$kind"
}

# The first engine's clock as xboard last gave it in each game ("time" in
# centiseconds): game number and centiseconds, one line each.
first_clocks() {
  awk '
    /^New game \([0-9]+\): / { game = $0; sub(/^New game \(/, "", game); sub(/\).*/, "", game); next }
    game != "" && /^[0-9]+ >first : time [0-9]+/ { t = $0; sub(/^[0-9]+ >first : time /, "", t); sub(/[^0-9].*/, "", t); last[game] = t }
    END { for (g in last) print g, last[g] }
  ' "$DEBUG"
}

declare -A DBG_COLOUR DBG_RES DBG_WHY PGN_RES PGN_TOKEN PGN_WHY CLOCK_CS
while read -r g cs; do CLOCK_CS[$g]=$cs; done < <(first_clocks)
while IFS=$'\037' read -r g col res why; do
  DBG_COLOUR[$g]=$col; DBG_RES[$g]=$res; DBG_WHY[$g]=$why
done < <(debug_games)
PGN_COUNT=0
while IFS=$'\037' read -r round _white _black result token comment; do
  PGN_COUNT=$((PGN_COUNT + 1))
  [ -n "${PGN_RES[$round]:-}" ] && fail "the PGN holds round $round twice"
  PGN_RES[$round]=$result; PGN_TOKEN[$round]=$token; PGN_WHY[$round]=$comment
done < <(pgn_games)
[ "$PGN_COUNT" -eq "$GAMES" ] || fail "the PGN holds $PGN_COUNT games, $GAMES were asked for"

WINS=0 DRAWS=0 LOSSES=0 CLEAN=0
echo "games:"
for g in $(printf '%s\n' $(seq 1 "$GAMES") "${!PGN_RES[@]}" "${!DBG_RES[@]}" | sort -un); do
  colour=${DBG_COLOUR[$g]:-}
  if [ -z "$colour" ] || [ "$colour" = "?" ]; then
    # xboard alternates colours, the first engine taking White in game 1.
    if [[ $g =~ ^[0-9]+$ ]] && [ $((g % 2)) -eq 1 ]; then colour=white; else colour=black; fi
  fi
  if [ "$colour" = white ]; then pairing="$FIRST_NAME (White) - $SECOND_NAME"; else pairing="$SECOND_NAME - $FIRST_NAME (Black)"; fi
  note=""
  if [ -n "${PGN_RES[$g]:-}" ]; then
    res=${PGN_RES[$g]}; comment=${PGN_WHY[$g]}
    [ "${PGN_TOKEN[$g]}" != "$res" ] && fail "game $g: result tag $res but the movetext ends in '${PGN_TOKEN[$g]:-nothing}'"
    [ -n "${DBG_RES[$g]:-}" ] && [ "${DBG_RES[$g]}" != "$res" ] &&
      fail "game $g: the PGN says $res, xboard's log says ${DBG_RES[$g]}"
    # without a game-ending comment the last one is a move's "score/depth time"
    [[ $comment =~ ^[+-]?[0-9]+\.[0-9]+/[0-9]+( [0-9.]+)?$ ]] && comment=""
    [ -z "$comment" ] && comment=${DBG_WHY[$g]:-}
  elif [ -n "${DBG_RES[$g]:-}" ]; then
    # xboard does not save a game in which no move was made
    res=${DBG_RES[$g]}; comment=${DBG_WHY[$g]}; note=" (not in the PGN; from xboard's log)"
    fail "game $g: missing from the PGN (xboard logged $res {$comment})"
  else
    res="*"; comment="never started"; note=" (not played)"
  fi
  kind=$(classify "$res" "$comment" "$colour")
  case "$res/$colour" in
    1-0/white | 0-1/black) outcome="$FIRST_NAME won"; score=W ;;
    1-0/black | 0-1/white) outcome="$FIRST_NAME lost"; score=L ;;
    1/2-1/2/*) outcome="draw"; score=D ;;
    *) outcome="unfinished"; score=- ;;
  esac
  case $kind in
    FAIL:*) status=FAIL; fail "game $g: $res {$comment}: ${kind#FAIL: }" ;;
    *) status=ok; CLEAN=$((CLEAN + 1)) ;;
  esac
  case $score in W) WINS=$((WINS + 1)) ;; D) DRAWS=$((DRAWS + 1)) ;; L) LOSSES=$((LOSSES + 1)) ;; esac
  clock=""
  [ -n "${CLOCK_CS[$g]:-}" ] && clock=$(awk -v c="${CLOCK_CS[$g]}" 'BEGIN { printf ", clock %.2f s", c / 100 }')
  printf '  game %s: %s: %s {%s}%s -> %s, %s [%s]%s\n' "$g" "$pairing" "$res" "$comment" "$note" "$outcome" "${kind#FAIL: }" "$status" "$clock"
done
if [ ${#CLOCK_CS[@]} -gt 0 ]; then
  printf '%s\n' "${CLOCK_CS[@]}" | sort -n | awk -v who="$FIRST_NAME" '
    { c[NR] = $1 }
    END { m = (NR % 2) ? c[(NR + 1) / 2] : (c[NR / 2] + c[NR / 2 + 1]) / 2
          printf "%s clock at its last move: least %.2f s, median %.2f s over %d games\n", who, c[1] / 100, m / 100, NR }'
fi

# The debug log: things about the engines that a game result can hide.
# xboard's own lines only (engine traffic lines start with a time stamp and
# "<first :", "<second:", ">first :" or ">second:"), except for the engines'
# own "Illegal move" and "tellusererror" replies.
engine_label() { case $1 in first) echo "$FIRST_NAME" ;; second) echo "$SECOND_NAME" ;; *) echo "$1" ;; esac; }
while IFS=$'\037' read -r who text; do
  if [ -n "$who" ]; then fail "xboard log, $(engine_label "$who"): $text"; else fail "xboard log: $text"; fi
done < <(awk '
  function report(who, text) { printf "%s\037%s\n", who, text }
  function engine(s) { return (s ~ /first/) ? "first" : (s ~ /second/) ? "second" : "" }
  /^[0-9]+ <(first |second): (Illegal move|tellusererror)/ {
    t = $0; sub(/^[0-9]+ <(first |second): /, "", t)
    report(engine(substr($0, 1, 20)), "said \"" t "\""); next
  }
  /^[0-9]+ [<>]/ { next }
  /^Illegal move ".*" from (first|second) machine/ { report(engine($0), $0); next }
  /^Illegal move ".*" \(rejected by (first|second) chess program\)/ { report(engine($0), $0); next }
  /^(Failed to start|Error: (first|second) chess program)/ { report(engine($0), $0); next }
  # game ends: xboard logs GameEnds(code, text, who) for each, some twice
  /^GameEnds\([0-9]+, .*(wins on time|flag fell|flags fell|ran out of time)/ && flags_per_game { next }
  /^GameEnds\([0-9]+, .*(wins on time|flag fell|flags fell|ran out of time|Error (writing to|reading from)|exited unexpectedly|exits in draw position|Engine aborts|Bad FEN)/ {
    t = $0; sub(/^GameEnds\([0-9]+, /, "", t); sub(/, [0-9]+\)[ \t\r]*$/, "", t)
    report(engine(t), "game ended with \"" t "\""); next
  }
' flags_per_game="$FIRST_FLAGS_ONLY" "$DEBUG" | sort -u)

# xboard's own messages on its stdout/stderr (errors go there with -noGUI);
# a clean match prints only its final score.
FINAL_SCORE=$(grep -m1 '^xboard: Match .*final score' "$XBOUT")
while IFS= read -r line; do
  fail "xboard said: $line"
done < <(grep -E '^xboard: ' "$XBOUT" | grep -vE '^xboard: Match .*: final score' | sort | uniq)

# Warnings only: "Error (...)" replies from the first engine to commands it
# does not know.  Not a failure: xboard carries on.
ERR_REPLIES=$(grep -cE '^[0-9]+ <first : Error' "$DEBUG" 2>/dev/null)
if [ "${ERR_REPLIES:-0}" -gt 0 ]; then
  echo "warning: $FIRST_NAME answered $ERR_REPLIES command(s) with Error, e.g.:"
  grep -E '^[0-9]+ <first : Error' "$DEBUG" | sed 's/^[0-9]* <first : //' | sort | uniq -c | sort -rn | head -5 | sed 's/^/  /'
fi

# Handshake: the first engine must finish its feature list in every game.
STARTS=$(grep -c '^start ' "$EXITS")
DONES=$(grep -cE '^[0-9]+ <first : feature .*done=1' "$DEBUG")
[ "$DONES" -ge 1 ] || fail "$FIRST_NAME never sent 'feature ... done=1'"
[ "$DONES" -ge "$STARTS" ] || fail "$FIRST_NAME sent 'feature done=1' $DONES times for $STARTS processes"

# Every first-engine process must have ended by itself with status 0 (it gets
# "quit" after each game).
while read -r word pid rc term; do
  [ "$word" = exit ] || continue
  [ "$rc" = 0 ] && continue
  if ! [[ $rc =~ ^[0-9]+$ ]]; then fail "$FIRST_NAME process $pid ended with unknown status $rc"; continue; fi
  [ "$term" = 1 ] && [ "$rc" = 143 ] && continue   # xboard's own SIGTERM after the game
  if [ "$rc" -gt 128 ]; then
    fail "$FIRST_NAME process $pid died of signal $((rc - 128)) ($(kill -l $((rc - 128)) 2>/dev/null || echo '?'))"
  else
    fail "$FIRST_NAME process $pid exited with status $rc"
  fi
done <"$EXITS"
ENDS=$(grep -c '^exit ' "$EXITS")
# xboard sends "quit" after each game and SIGKILLs an engine still running a
# second later (-delayAfterQuit 0); a killed wrapper leaves no exit line.
[ "$STARTS" -eq "$ENDS" ] || fail "$FIRST_NAME: $((STARTS - ENDS)) of $STARTS processes did not exit within 1 s of \"quit\" and were killed"
# An engine that outlived xboard ignored both "quit" and the end of its input.
sleep 1
while read -r word pid child; do
  [ "$word" = child ] || continue
  grep -q "^exit $pid " "$EXITS" && continue
  if kill -0 "$child" 2>/dev/null && tr '\0' ' ' <"/proc/$child/cmdline" 2>/dev/null | grep -qF -- "${FIRST_CMD%% *}"; then
    fail "$FIRST_NAME process $child was still running after the match (killed now)"
    kill -KILL "$child" 2>/dev/null
  fi
done <"$EXITS"
[ "$STARTS" -ge "$GAMES" ] || fail "$FIRST_NAME was started $STARTS times for $GAMES games"

if [ -s "$ERRFILE" ]; then
  fail "$FIRST_NAME wrote $(wc -l <"$ERRFILE") line(s) to standard error, first: $(head -c 200 "$ERRFILE" | head -1)"
fi

[ -n "$FINAL_SCORE" ] && echo "${FINAL_SCORE#xboard: } (xboard's count: first engine's wins-losses-draws)"
echo "total: $FIRST_NAME $WINS wins, $DRAWS draws, $LOSSES losses against $SECOND_NAME; $CLEAN of $GAMES games ended cleanly"
echo "files: $PGN, $DEBUG"
if [ ${#FAILURES[@]} -gt 0 ]; then
  echo "FAILED:"
  printf '  %s\n' "${FAILURES[@]}"
  exit 1
fi
echo "PASSED"
exit 0
