#!/usr/bin/env bash
# The layout of the C++ sources against the checked-in .clang-format.
#
# Usage: scripts/format.sh check|fix [FILE...]
#   check   lists every file whose layout differs and exits 1 if any does
#   fix     rewrites the files in place
# Without files: every tracked *.cpp and *.h.  CLANG_FORMAT names the
# program (default clang-format-14: other versions lay some lines out
# differently).
set -u
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$ROOT"
CLANG_FORMAT=${CLANG_FORMAT:-clang-format-14}
mode=${1:-}
shift || true
case "$mode" in
  check|fix) ;;
  *) echo "usage: scripts/format.sh check|fix [FILE...]" >&2; exit 2 ;;
esac
command -v "$CLANG_FORMAT" >/dev/null || { echo "format.sh: $CLANG_FORMAT not found" >&2; exit 2; }

FILES=("$@")
if [ ${#FILES[@]} -eq 0 ]; then
  mapfile -t FILES < <(git ls-files '*.cpp' '*.h')
fi

if [ "$mode" = fix ]; then
  "$CLANG_FORMAT" -i --style=file "${FILES[@]}"
  exit $?
fi

bad=0
for f in "${FILES[@]}"; do
  if ! "$CLANG_FORMAT" --style=file "$f" | cmp -s - "$f"; then
    echo "needs formatting: $f"
    bad=$((bad + 1))
  fi
done
echo "format check: ${#FILES[@]} files, $bad to reformat (scripts/format.sh fix)"
[ "$bad" -eq 0 ]
