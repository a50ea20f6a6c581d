#!/usr/bin/env bash
# One end-to-end console session of the engine under valgrind's memcheck:
# set-up positions, moves, searches by the engine, take backs, perft, the
# book, quit.  Fails on any memcheck error (invalid access, uninitialised
# value, definite or possible leak) and when the session does not print
# what it should.
#
# Usage: scripts/valgrind_session.sh [VEXA_BINARY]
#   Without an argument, builds vexa (g++, -O2 -g) into build-valgrind.
# The session runs in a scratch folder holding a copy of book.txt, and its
# output and valgrind's report are left in build-valgrind/ (session.out,
# memcheck.log).

set -u
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD="$ROOT/build-valgrind"
command -v valgrind >/dev/null 2>&1 || { echo "valgrind_session.sh: valgrind is not installed" >&2; exit 2; }

if [ $# -ge 1 ]; then
  VEXA=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
else
  cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVEXA_TESTS=OFF >/dev/null &&
    cmake --build "$BUILD" -j "$(nproc)" --target vexa >/dev/null || { echo "valgrind_session.sh: build failed" >&2; exit 1; }
  VEXA="$BUILD/vexa"
fi
mkdir -p "$BUILD"

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
[ -f "$ROOT/book.txt" ] && cp "$ROOT/book.txt" "$WORK/"

# bench is left out: under memcheck its three depth-5 searches take minutes.
SESSION='help
d
e2e4
e7e5
sd 3
on
fen
undo
undo
perft 3
sb r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -
perft 2
e1g1
e7d6
undo
undo
e1c1
fen
sd 3
on
sb 6k1/5ppp/8/8/8/8/8/4R1K1 w - -
on
sb 4k3/8/8/8/8/8/8/4K3
on
e1e2
sb
st 1
new
on
xyzzy
e2e5
quit
'

(cd "$WORK" && printf '%s' "$SESSION" | valgrind --tool=memcheck --error-exitcode=1 --leak-check=full \
   --track-origins=yes --log-file="$BUILD/memcheck.log" "$VEXA" >"$BUILD/session.out")
rc=$?

status=0
if [ "$rc" -ne 0 ]; then
  echo "valgrind_session.sh: memcheck reported errors (exit $rc), see $BUILD/memcheck.log" >&2
  status=1
fi
# The session must really have happened.
for expected in 'Computer'"'"'s move: ' 'Nodes: ' '1-0 {White mates}' 'Illegal move.' \
                'Error (unknown command): xyzzy' 'Error (no position given): sb' '(no legal moves)'; do
  if ! grep -qF "$expected" "$BUILD/session.out"; then
    echo "valgrind_session.sh: the session printed no \"$expected\"" >&2
    status=1
  fi
done
grep -E 'ERROR SUMMARY|in use at exit|definitely lost|indirectly lost|possibly lost|still reachable|All heap blocks' \
  "$BUILD/memcheck.log" | sed 's/^==[0-9]*== //'
exit $status
