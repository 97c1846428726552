#!/usr/bin/env bash
# Installs what the Windows build lacks, then cross-builds the Windows program and its
# tests with mingw-w64 into build-windows/ (override with MORVALINE_WINDOWS_BUILD).
# Run with target names, it builds only those (tools/package.sh: morvaline).
# Sourced by test-windows.sh, whose arguments are ctest's; safe to run again.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
windows_build="${MORVALINE_WINDOWS_BUILD:-$root/build-windows}"

windows_packages=(
  cmake make
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev
  googletest
  wine wine64
  xvfb openbox xdotool x11-utils x11-xserver-utils imagemagick
)

source "$root/tools/lib/packages.sh"
install_missing "${windows_packages[@]}"

# The windows preset: the toolchain file cmake/mingw-w64.cmake, a release build.
(cd "$root" && cmake --preset windows -B "$windows_build" >/dev/null)
windows_build_options=(-j "${MORVALINE_JOBS:-$(nproc)}")
if [ "${BASH_SOURCE[0]}" = "$0" ] && (($#)); then
  windows_build_options+=(--target "$@")
fi
cmake --build "$windows_build" "${windows_build_options[@]}"
