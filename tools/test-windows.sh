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
(cd "$windows_build" && ctest --output-on-failure -j "${MORVALINE_JOBS:-$(nproc)}" "$@")
