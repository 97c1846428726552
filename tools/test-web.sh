#!/usr/bin/env bash
# Builds the page (tools/build-web.sh) and runs its tests in headless Chromium, driven by
# puppeteer-core from tests/web/package-lock.json; installs what it lacks. Arguments go to
# node's test runner (e.g. tests/web/wizard.test.js).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/tools/lib/packages.sh"
install_missing "${web_test_packages[@]}"
command -v npm >/dev/null || install_missing npm
bash "$root/tools/build-web.sh"
cd "$root/tests/web"
[ -d node_modules/puppeteer-core ] || npm ci --no-audit --no-fund
node --test "$@"
