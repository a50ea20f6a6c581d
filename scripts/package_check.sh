#!/usr/bin/env bash
# Installs a vexa Debian package with dpkg -i and uses it as a new user
# would, from an empty folder: the layout (everything under /usr, as
# Debian's games), the copyright file and changelog, the version, a console
# game that opens with a book move (the installed book is found), the
# manual page, a short xboard game with the engine given as just
# "-fcp vexa", xboard's engine list (the plugin file), polyglot with the
# installed settings, and a book that cannot be read.  Removes the package
# again at the end unless -k is given.
#
# Usage: scripts/package_check.sh [-k] PACKAGE.deb
#   -k   keep the package installed afterwards
#
# Needs root (dpkg -i) and (Debian): man-db xboard fairymax polyglot xvfb xauth.
# Debian gives ordinary users /usr/games on their PATH (/etc/profile) but not
# root; the check adds it when it is missing, as a user's login would have it.

set -u

KEEP=0
while getopts "kh" opt; do
  case $opt in
    k) KEEP=1 ;;
    *) sed -n '2,/^$/s/^# \{0,1\}//p' "${BASH_SOURCE[0]}"; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ $# -eq 1 ] || { echo "usage: $0 [-k] PACKAGE.deb" >&2; exit 2; }
DEB=$(realpath "$1")

die() { echo "package_check: $*" >&2; exit 2; }
[ -f "$DEB" ] || die "no package at $1"
[ "$(id -u)" = 0 ] || die "dpkg -i needs root"
for tool in dpkg dpkg-deb man xboard xvfb-run xauth timeout; do
  command -v "$tool" >/dev/null 2>&1 || [ -x "/usr/games/$tool" ] ||
    die "$tool not found; install with: apt-get install -y man-db xboard fairymax polyglot xvfb xauth"
done

case ":$PATH:" in *:/usr/games:*) ;; *) export PATH="$PATH:/usr/local/games:/usr/games" ;; esac

FAILURES=()
fail() { FAILURES+=("$*"); echo "  FAIL: $*"; }
ok() { echo "  ok: $*"; }

WORK=$(mktemp -d /tmp/package_check.XXXXXX) || die "mktemp failed"
EMPTY=$WORK/empty
mkdir -p "$EMPTY" "$WORK/home"
echo "work folder: $WORK"

cleanup() {
  if [ "$KEEP" = 0 ] && dpkg -s vexa >/dev/null 2>&1; then
    dpkg -r vexa >/dev/null 2>&1 || echo "package_check: dpkg -r vexa failed" >&2
    [ -e "${VEXA:-/usr/games/vexa}" ] && echo "package_check: ${VEXA:-/usr/games/vexa} still there after dpkg -r" >&2
  fi
}
trap cleanup EXIT

VERSION=$(dpkg-deb -f "$DEB" Version)
echo "package: $DEB (version $VERSION)"
echo "  Depends: $(dpkg-deb -f "$DEB" Depends)"

echo "install:"
if dpkg -i "$DEB" >"$WORK/dpkg.txt" 2>&1; then ok "dpkg -i"; else
  cat "$WORK/dpkg.txt"; fail "dpkg -i failed"; fi

# Every file of the package is on disk (dpkg's path-exclude settings, as in
# minimal images, can silently leave out the manual page and the docs).
MISSING=0
while read -r path; do
  [ -e "$path" ] || { fail "not installed: $path"; MISSING=1; }
done < <(dpkg-deb -c "$DEB" | awk '$1 !~ /^d/ { sub(/^\./, "", $6); print $6 }')
[ "$MISSING" = 0 ] && ok "every file of the package is installed"
if [ "$MISSING" = 1 ]; then
  grep -hs '^path-exclude' /etc/dpkg/dpkg.cfg /etc/dpkg/dpkg.cfg.d/* | sed 's/^/  dpkg setting: /'
fi
dpkg-deb -f "$DEB" Depends | grep -q 'libc6' && ok "Depends names libc6" ||
  fail "Depends does not name libc6: '$(dpkg-deb -f "$DEB" Depends)'"
dpkg-deb -f "$DEB" Depends | grep -q 'libedit2' && ok "Depends names libedit2 (line editing)" ||
  fail "Depends does not name libedit2: the package was built without line editing"

# Debian's layout: nothing outside /usr, nothing under /usr/local, and each
# file where Debian's games keep it.
PATHS=$(dpkg-deb -c "$DEB" | awk '{ sub(/^\./, "", $6); print $6 }')
OUTSIDE=$(grep -vE '^/$|^/usr/' <<<"$PATHS"; grep -E '^/usr/local/' <<<"$PATHS")
[ -z "$OUTSIDE" ] && ok "every file under /usr, none under /usr/local" || fail "files outside /usr or in /usr/local: $OUTSIDE"
PLACED=1
for path in /usr/games/vexa /usr/share/games/vexa/book.txt /usr/share/games/vexa/polyglot.ini \
    /usr/share/games/plugins/xboard/vexa.eng /usr/share/doc/vexa/copyright /usr/share/doc/vexa/changelog.gz; do
  dpkg -L vexa 2>/dev/null | grep -qxF "$path" || { fail "the package has no $path"; PLACED=0; }
done
[ "$PLACED" = 1 ] && ok "binary, book, polyglot settings, plugin file, copyright and changelog in their places"

# The copyright file in Debian's machine-readable format, with a licence.
COPYRIGHT=/usr/share/doc/vexa/copyright
if head -1 "$COPYRIGHT" 2>/dev/null | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' &&
   grep -qE '^Files: \*$' "$COPYRIGHT" && grep -qE '^License: [A-Za-z0-9.+-]+$' "$COPYRIGHT"; then
  ok "copyright: machine-readable, $(grep -m1 '^License:' "$COPYRIGHT")"
else fail "$COPYRIGHT is not in the machine-readable format"; fi

# The changelog: Debian's form, its newest entry this version, compressed
# with gzip -9n (no name, no time stamp: reproducible).
CHANGELOG=/usr/share/doc/vexa/changelog.gz
TOP=$(gzip -dc "$CHANGELOG" 2>/dev/null | head -1)
STAMP=$(od -An -tx1 -j3 -N5 "$CHANGELOG" 2>/dev/null | tr -d ' \n')
if [ "$TOP" != "vexa ($VERSION) unstable; urgency=medium" ]; then fail "changelog begins '$TOP'"
elif ! gzip -dc "$CHANGELOG" | grep -qE '^ -- .+ <.+>  [A-Z][a-z]{2}, [0-9]{2} [A-Z][a-z]{2} [0-9]{4} [0-9:]{8} [+-][0-9]{4}$'; then
  fail "changelog has no trailer line of Debian's form"
elif [ "$STAMP" != 0000000000 ]; then fail "changelog.gz keeps a name or time stamp (flags and time: $STAMP)"
else ok "changelog.gz: '$TOP', gzip -9n"; fi

cd "$EMPTY" || die "cannot enter $EMPTY"
VEXA=$(command -v vexa)
PACKAGED=$(dpkg -L vexa 2>/dev/null | grep -E '/vexa$' | while read -r p; do [ -f "$p" ] && [ -x "$p" ] && echo "$p"; done | head -1)
if [ -n "$VEXA" ] && [ "$VEXA" = "$PACKAGED" ]; then ok "vexa on the PATH is $VEXA"; else
  fail "vexa on the PATH is '${VEXA:-nothing}', the package's binary is '${PACKAGED:-none}'"; fi
BOOK=$(dpkg -L vexa | grep -E '/vexa/book\.txt$' | head -1)

echo "from the empty folder $EMPTY:"

# --version
OUT=$(vexa --version 2>"$WORK/err.txt"); RC=$?
if [ "$RC" = 0 ] && [ "$OUT" = "vexa $VERSION" ] && [ ! -s "$WORK/err.txt" ]; then ok "vexa --version: $OUT"; else
  fail "vexa --version: status $RC, output '$OUT', stderr '$(cat "$WORK/err.txt")'"; fi

# A console game: the engine's first move comes from the installed book, so
# no "Opening book missing." and no search table before it.
printf 'on\nquit\n' | vexa >"$WORK/console.txt" 2>&1; RC=$?
MOVE=$(sed -n 's/.*Computer'"'"'s move: \([a-h][1-8][a-h][1-8][qrbn]\{0,1\}\)$/\1/p' "$WORK/console.txt" | head -1)
FIRST_MOVES=$(cut -d' ' -f1 "$BOOK" 2>/dev/null | sort -u | tr '\n' ' ')
if [ "$RC" != 0 ]; then fail "console session ended with status $RC"
elif grep -q 'Opening book missing' "$WORK/console.txt"; then fail "console: 'Opening book missing.' (the installed book was not found)"
elif grep -q '^ply ' "$WORK/console.txt"; then fail "console: the engine searched its first move instead of playing from the book"
elif [ -z "$MOVE" ] || ! grep -qw -- "$MOVE" <<<"$FIRST_MOVES"; then fail "console: first move '${MOVE:-none}' is not a first move of $BOOK ($FIRST_MOVES)"
else ok "console: book move $MOVE from $BOOK"; fi

# The manual page.
MANPAGE=$(man -w vexa 2>"$WORK/err.txt")
if [ -n "$MANPAGE" ] && dpkg -L vexa | grep -qxF "$MANPAGE"; then ok "man -w vexa: $MANPAGE"; else
  fail "man -w vexa: '${MANPAGE:-nothing}' ($(cat "$WORK/err.txt"))"; fi
MANWIDTH=80 man --warnings -P cat vexa >"$WORK/man.txt" 2>"$WORK/man-warnings.txt"
if [ -s "$WORK/man-warnings.txt" ]; then fail "man vexa warned: $(head -3 "$WORK/man-warnings.txt")"
elif ! grep -qF "$BOOK" "$WORK/man.txt"; then fail "man vexa does not name the installed book $BOOK"
else ok "man vexa renders without warnings and names $BOOK"; fi

# A short xboard game, the engine named as nothing but "vexa": xboard finds
# it on the PATH and starts it in its own (empty) folder.
XDIR=$WORK/xboard
mkdir -p "$XDIR"
(
  cd "$EMPTY" &&
  HOME=$WORK/home exec timeout --kill-after=10 240 xvfb-run -a -s "-screen 0 1024x768x24" \
    xboard -noGUI -popupExitMessage false -popupMoveErrors false -saveSettingsOnExit false \
      -soundProgram "" -autoCallFlag true -variant normal \
      -fcp vexa \
      -scp fairymax -sd "$XDIR" -secondComputerString "" \
      -matchGames 1 -tc 0:10 -inc 0.1 -adjudicateDrawMoves 25 \
      -testLegality true -testClaims true \
      -saveGameFile "$XDIR/game.pgn" -debugMode true -nameOfDebugFile "$XDIR/debug.log"
) </dev/null >"$XDIR/xboard.txt" 2>&1
RC=$?
RESULT=$(sed -n 's/^\[Result "\(.*\)"\]/\1/p' "$XDIR/game.pgn" 2>/dev/null | head -1)
VEXA_MOVES=$(grep -c '^[0-9]* <first : move ' "$XDIR/debug.log" 2>/dev/null)
FIRST_REPLY=$(grep -m1 -E '^[0-9]+ <first : ([0-9]|move )' "$XDIR/debug.log" 2>/dev/null | sed 's/^[0-9]* <first : //')
if [ "$RC" != 0 ]; then fail "xboard exited with status $RC (see $XDIR/xboard.txt)"
elif ! grep -q '^[0-9]* <first : feature .*done=1' "$XDIR/debug.log"; then fail "xboard: vexa never finished its feature list"
elif grep -q '<first : Opening book missing' "$XDIR/debug.log"; then fail "xboard: vexa started without its book"
elif [ -z "$RESULT" ] || [ "$RESULT" = "*" ] || [ "${VEXA_MOVES:-0}" -lt 5 ]; then
  fail "xboard: game result '${RESULT:-none}' after ${VEXA_MOVES:-0} moves of vexa (see $XDIR)"
elif [ "${FIRST_REPLY%% *}" != move ]; then fail "xboard: vexa searched its first move ($FIRST_REPLY) instead of playing from the book"
elif grep -E '^xboard: ' "$XDIR/xboard.txt" | grep -vE 'final score' | grep -q .; then
  fail "xboard said: $(grep -E '^xboard: ' "$XDIR/xboard.txt" | grep -vE 'final score' | head -1)"
else ok "xboard -fcp vexa: $RESULT after $VEXA_MOVES moves of vexa, the first ($FIRST_REPLY) from the book"; fi

# xboard's engine list: -autoInstall reads the plugin files, and the saved
# settings then hold vexa among the engines a user can pick.
PDIR=$WORK/plugin
mkdir -p "$PDIR/home"
(
  cd "$EMPTY" &&
  HOME=$PDIR/home exec timeout --kill-after=10 120 xvfb-run -a -s "-screen 0 1024x768x24" \
    xboard -noGUI -popupExitMessage false -soundProgram "" -autoInstall true \
      -saveSettingsOnExit true -saveSettingsFile "$PDIR/xboardrc" \
      -fcp fairymax -firstComputerString "" -scp fairymax -secondComputerString "" \
      -matchGames 1 -tc 0:05 -adjudicateDrawMoves 2
) </dev/null >"$PDIR/xboard.txt" 2>&1
ENGINES=$(awk '/^-firstChessProgramNames \{/ { on = 1; sub(/^-firstChessProgramNames \{/, "") }
  on { if (/^\}/) exit; print }' "$PDIR/xboardrc" 2>/dev/null)
# (an entry with arguments is quoted whole: "vexa --search modern")
if grep -qE '^"?vexa( |"|$)' <<<"$ENGINES"; then
  ok "xboard -autoInstall lists vexa among its engines"
else
  fail "xboard -autoInstall did not list vexa (settings in $PDIR/xboardrc)"
fi

# polyglot with the installed settings: vexa through UCI answers a search.
INI=$(dpkg -L vexa | grep -E '/polyglot\.ini$' | head -1)
if [ -z "$INI" ] || [ ! -f "$INI" ]; then fail "no polyglot.ini installed"
elif ! command -v polyglot >/dev/null 2>&1; then fail "polyglot not found"
else
  # Commands through a pipe held open until the move has come (at most 30 s).
  mkfifo "$WORK/polyglot.in"
  timeout 60 polyglot "$INI" <"$WORK/polyglot.in" >"$WORK/polyglot.txt" 2>&1 &
  POLYGLOT=$!
  exec 3>"$WORK/polyglot.in"
  printf 'xboard\nprotover 2\nnew\nsd 3\ngo\n' >&3
  for _ in $(seq 1 300); do
    grep -qE '^move ' "$WORK/polyglot.txt" && break
    sleep 0.1
  done
  printf 'quit\n' >&3
  exec 3>&-
  wait "$POLYGLOT"
  if grep -qE '^move [a-h][1-8][a-h][1-8]' "$WORK/polyglot.txt"; then
    ok "polyglot $INI: $(grep -m1 -E '^move ' "$WORK/polyglot.txt")"
  else
    fail "polyglot $INI gave no move (see $WORK/polyglot.txt)"
  fi
fi

# A book that cannot be read: status 2 and a message, before any game.
vexa --book /nonexistent </dev/null >"$WORK/out.txt" 2>"$WORK/err.txt"; RC=$?
if [ "$RC" = 2 ] && [ ! -s "$WORK/out.txt" ] && grep -q 'cannot read the opening book /nonexistent' "$WORK/err.txt"; then
  ok "vexa --book /nonexistent: status 2, '$(cat "$WORK/err.txt")'"
else
  fail "vexa --book /nonexistent: status $RC, stdout '$(head -c 200 "$WORK/out.txt")', stderr '$(head -c 200 "$WORK/err.txt")'"
fi

LEFT=$(ls -A "$EMPTY")
[ -z "$LEFT" ] && ok "the folder is still empty" || fail "files left in the engine's folder: $LEFT"

cd / || true
if [ "$KEEP" = 0 ]; then
  echo "remove:"
  if dpkg -r vexa >"$WORK/dpkg-r.txt" 2>&1 && [ ! -e "$VEXA" ]; then ok "dpkg -r vexa"; else
    fail "dpkg -r vexa: $(tail -2 "$WORK/dpkg-r.txt")"; fi
fi

if [ ${#FAILURES[@]} -gt 0 ]; then
  echo "FAILED:"
  printf '  %s\n' "${FAILURES[@]}"
  exit 1
fi
echo "PASSED"
