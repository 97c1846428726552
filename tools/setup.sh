#!/usr/bin/env bash
# Installs what a fresh Debian machine lacks for the program and its tests, then configures
# (the default preset) and builds everything into build/. Sourced by test.sh and soak.sh;
# safe to run again.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${MORVALINE_BUILD:-$root/build}"

source "$root/tools/lib/packages.sh"
install_missing "${program_packages[@]}" "${test_packages[@]}"

(cd "$root" && cmake --preset default -B "$build" >/dev/null)
cmake --build "$build" -j "$(nproc)"
