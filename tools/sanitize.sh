#!/usr/bin/env bash
# Builds the whole test suite with AddressSanitizer and UndefinedBehaviorSanitizer into
# build-asan/ and runs it; any sanitizer report fails the run.
# Usage: tools/sanitize.sh [ctest arguments...]
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${MORVALINE_ASAN_BUILD:-$root/build-asan}"

# The same packages as a normal build; setup.sh installs them into build/, which this
# script leaves alone, so only check here.
for package in g++ cmake qt6-base-dev libglib2.0-dev libgtest-dev; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
    { echo "missing package $package: run tools/setup.sh first" >&2; exit 2; }
done

# Reports abort the process, so the test that hit one fails. Test discovery runs the
# test programs at build time, so these hold for the build as well.
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:abort_on_error=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$root/tools/lsan.supp:print_suppressions=0"

# The asan preset: the sanitizers in the compiler's and the linker's flags.
(cd "$root" && cmake --preset asan -B "$build" >/dev/null)
cmake --build "$build" -j "$(nproc)"

# The package tests build and install a package of their own: nothing to sanitize there.
cd "$build"
ctest --output-on-failure -j "$(nproc)" -LE package "$@"
