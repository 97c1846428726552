#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite: unit, offscreen behaviour and desktop tests.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/setup.sh"
cd "$build"
ctest --output-on-failure -j "$(nproc)" "$@"
