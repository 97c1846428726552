#!/usr/bin/env bash
# Sets up, builds and starts Morvaline on the current X display.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/setup.sh"
if [ -z "${DISPLAY:-}" ]; then
  echo "There is no X display to show Morvaline on (DISPLAY is not set); to run it on a virtual one: xvfb-run -s '-screen 0 1280x1024x24' $build/app/morvaline"
  exit 1
fi
exec "$build/app/morvaline"
