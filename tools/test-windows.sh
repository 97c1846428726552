#!/usr/bin/env bash
# Builds the Windows program (tools/build-windows.sh) and runs its tests under Wine: the
# unit tests in a private headless Wine, the desktop tests (label e2e) each on a private
# Xvfb desktop with a Wine of its own. Arguments go to ctest.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/build-windows.sh"
source "$here/lib/wine.sh"

trap wine_stop EXIT
wine_start --headless
silent=$windows_build/wine-prefix.silent-failures
rm -f "$silent"
status=0
(cd "$windows_build" && ctest --output-on-failure -j "${MORVALINE_JOBS:-$(nproc)}" "$@") || status=$?
# Written by tools/wine-emulator.sh: said here too, since a test that passed the second
# time shows no output.
if [ -s "$silent" ]; then
    echo "Runs under Wine that failed having printed nothing, and were run once more:"
    cat "$silent"
fi
exit "$status"
