#!/usr/bin/env bash
# The position, evaluation and search floors keep no process-wide state:
# every object they define lies in a read-only section.  Lists, for each of
# their libraries in a build folder, the symbols of writable data (.data,
# .bss and their thread-local kin) and fails when there is any.
#
#   scripts/check_state.sh [BUILD_DIR]     (default: build)
set -euo pipefail

build=${1:-build}
status=0
for floor in position eval search; do
    lib="$build/libvexa_$floor.a"
    if [ ! -f "$lib" ]; then
        echo "check_state: $lib is missing (build the project first)" >&2
        exit 2
    fi
    writable=$(objdump -t "$lib" | awk '$0 ~ /[ \t]\.(data|bss|tdata|tbss)([. \t]|$)/ && $NF !~ /^\./ {print $NF}' | sort -u)
    read_only=$(nm --defined-only "$lib" | awk 'NF >= 3' | wc -l)
    if [ -n "$writable" ]; then
        echo "$floor: writable symbols:"
        echo "$writable" | c++filt | sed 's/^/  /'
        status=1
    else
        echo "$floor: no writable symbols ($read_only symbols defined, all code or read-only data)"
    fi
done
exit $status
