#!/usr/bin/env bash
# Builds the page (tools/build-web.sh) and runs its tests in headless Chromium, driven by
# puppeteer-core from tests/web/package-lock.json; then the behaviour tests built for the
# page (build-web-tests/, GoogleTest from Debian's googletest sources), each a page of
# its own. Installs what it lacks. Arguments go to node's test runner (e.g.
# tests/web/wizard.test.js); with arguments the behaviour tests are not run.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${MORVALINE_WEB_TEST_BUILD:-$root/build-web-tests}"
jobs="${MORVALINE_JOBS:-6}"
source "$root/tools/lib/packages.sh"
install_missing "${web_test_packages[@]}" googletest
command -v npm >/dev/null || install_missing npm
bash "$root/tools/build-web.sh"
cd "$root/tests/web"
[ -d node_modules/puppeteer-core ] || npm ci --no-audit --no-fund
node --test "$@"
[ $# -eq 0 ] || exit 0

export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs"
cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/emscripten.cmake" \
  -DCMAKE_BUILD_TYPE=MinSizeRel -DBUILD_TESTING=ON >/dev/null
cmake --build "$build" -j "$jobs"
ctest --test-dir "$build" --output-on-failure -j 3
