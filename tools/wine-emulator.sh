#!/usr/bin/env bash
# ctest's emulator for the Windows build: runs a .exe under Wine. Inside a test run
# (tools/lib/wine.sh's wine_start) it uses that run's prefix; run by ctest alone, it boots a
# headless prefix of its own once, in the folder given, and reuses it.
# Usage: wine-emulator.sh [--fallback-prefix DIR] PROGRAM.exe [args...]
set -u
fallback=
if [ "${1:-}" = --fallback-prefix ]; then
    fallback=$2
    shift 2
fi
source "$(dirname "${BASH_SOURCE[0]}")/lib/wine.sh"
wine_environment
if [ -z "${WINEPREFIX:-}" ] || [ ! -f "$WINEPREFIX/.morvaline-booted" ]; then
    [ -n "$fallback" ] || { echo "wine-emulator.sh: no Wine prefix (source tools/lib/wine.sh and wine_start)" >&2; exit 2; }
    mkdir -p "$fallback"
    (
        flock 9
        if [ ! -f "$fallback/prefix/.morvaline-booted" ]; then
            rm -rf "$fallback/prefix" "$fallback/tmp"
            mkdir -p "$fallback/tmp"
            TMPDIR=$fallback/tmp wine_boot "$fallback/prefix" --headless || exit 1
            # Not a test run's server: it may end when idle.
            TMPDIR=$fallback/tmp WINEPREFIX=$fallback/prefix wineserver -k
        fi
    ) 9>"$fallback.lock" || { echo "wine-emulator.sh: cannot boot a prefix in $fallback" >&2; exit 1; }
    export WINEPREFIX=$fallback/prefix TMPDIR=$fallback/tmp
fi
# A run that ends in failure having printed nothing never reached the program's main
# (GoogleTest prints as it starts): seen once on a CI machine, 0.01 s and no word from
# Wine. Such a run says what ended it. stdin is not the program's: ctest gives it none.
log=$(mktemp "${TMPDIR:-/tmp}/wine-emulator.XXXXXX") || exit 1
started=$(date +%s%N)
wine "$@" 2>&1 </dev/null | tee "$log"
status=${PIPESTATUS[0]}
if [ "$status" != 0 ] && [ ! -s "$log" ]; then
    echo "wine-emulator.sh: $(basename "$1") ended with status $status after $((($(date +%s%N) - started) / 1000000)) ms having printed nothing" >&2
fi
rm -f "$log"
exit "$status"
