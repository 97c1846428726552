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
# Wine, not the program, has failed a test now and then on a loaded machine: a unit test
# that ended in 0.01 s having printed nothing, a second launch whose wizard did not show
# within 10 s. A test that fails is run once more, alone, after the others; it is said
# here with its first output above, and the run fails only when it fails again.
jobs=${MORVALINE_JOBS:-$(nproc)}
if (cd "$windows_build" && ctest --output-on-failure -j "$jobs" "$@"); then
    exit 0
fi
echo "== Run once more, the tests above that failed under Wine:"
(cd "$windows_build" && ctest --output-on-failure --rerun-failed "$@")
