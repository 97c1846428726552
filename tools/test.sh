#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite: unit, offscreen behaviour and desktop
# tests; then the Windows program cross-built with mingw-w64 and its tests under Wine;
# then the page built with Emscripten and its tests in headless Chromium;
# then the same suite built with AddressSanitizer and UBSan; then each fuzzer for a
# minute. With --fast, the first three parts only. Other arguments go to the first ctest.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
fast=0
if [ "${1:-}" = "--fast" ]; then
  fast=1
  shift
fi
source "$here/setup.sh"
(cd "$build" && ctest --output-on-failure -j "$(nproc)" "$@")
echo "== The Windows program and its tests under Wine"
bash "$here/test-windows.sh"
echo "== The program in a browser and its tests in headless Chromium"
bash "$here/test-web.sh"
((fast)) && exit 0
echo "== The test suite under AddressSanitizer and UndefinedBehaviorSanitizer"
bash "$here/sanitize.sh"
echo "== The fuzzers, a minute each"
bash "$here/fuzz.sh" "${MORVALINE_FUZZ_SECONDS:-60}"
