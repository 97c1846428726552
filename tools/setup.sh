#!/usr/bin/env bash
# Installs what a fresh Debian machine lacks, then configures and builds into build/.
# Sourced by run.sh and test.sh; safe to run again.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${MORVALINE_BUILD:-$root/build}"

packages=(
  g++ make cmake pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev libxcb1-dev libx11-dev
  libgtest-dev googletest
  binutils-mingw-w64-x86-64
  xvfb xauth openbox xdotool x11-utils x11-xserver-utils imagemagick xrestop locales fonts-liberation
  mutter metacity fluxbox i3-wm awesome
  dpkg-dev file lintian desktop-file-utils appstream man-db
)

source "$root/tools/packages.sh"
install_missing "${packages[@]}"

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)"
