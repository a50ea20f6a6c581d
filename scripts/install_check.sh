#!/usr/bin/env bash
# Installs a build with `cmake --install` into a temporary prefix and uses it
# from an empty folder: the engine must find its installed book there (it
# plays a book move at once, with no search table), and again after the
# whole tree has been moved to another folder.  Also checks that the manual
# page, the xboard plugin file, the polyglot settings, the copyright file
# and the changelog were installed.
#
#   scripts/install_check.sh [BUILD_DIR]     (default: build)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$here/build}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "FAILED: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$work/first" >/dev/null

# plays_from_book PREFIX: the installed engine, started in an empty folder,
# answers "on" from its book.
plays_from_book() {
    local prefix=$1 empty="$work/empty" out
    mkdir -p "$empty"
    out=$(cd "$empty" && printf 'on\nquit\n' | "$prefix/games/vexa")
    grep -q "Opening book missing" <<<"$out" && fail "$prefix: no book found"
    grep -q "ply      nodes" <<<"$out" && fail "$prefix: searched instead of playing from the book"
    grep -q "^vexa> Computer's move: " <<<"$out" || fail "$prefix: no move"
    [ -z "$(ls -A "$empty")" ] || fail "$prefix: the folder it ran in is not empty"
    echo "  ok: $prefix/games/vexa plays $(grep -o "Computer's move: [a-h1-8qrbn]*" <<<"$out" | head -1)"
}

for f in games/vexa share/games/vexa/book.txt share/games/vexa/polyglot.ini share/games/plugins/xboard/vexa.eng \
         share/games/plugins/logos/vexa.png share/doc/vexa/README.md share/doc/vexa/copyright; do
    [ -f "$work/first/$f" ] || fail "not installed: $f"
done
ls "$work/first/share/man/man6/vexa.6"* >/dev/null 2>&1 || fail "not installed: the manual page"
ls "$work/first/share/doc/vexa/changelog"* >/dev/null 2>&1 || fail "not installed: the changelog"
echo "  ok: every file installed under $work/first"

plays_from_book "$work/first"
mv "$work/first" "$work/moved"
plays_from_book "$work/moved"
echo "PASSED"
