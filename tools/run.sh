#!/usr/bin/env bash
# Installs what building and running Morvaline need, builds the program alone (the release
# preset, into build-release/) and starts it on the current X display.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${MORVALINE_RELEASE_BUILD:-$root/build-release}"

source "$root/tools/lib/packages.sh"
install_missing "${program_packages[@]}"

(cd "$root" && cmake --preset release -B "$build" >/dev/null)
cmake --build "$build" --target morvaline -j "$(nproc)"
if [ -z "${DISPLAY:-}" ]; then
  # xvfb-run is not among what this script installs, nor the xauth it needs: say which
  # packages bring the ones missing.
  start="xvfb-run -a -s '-screen 0 1280x1024x24' $build/app/morvaline"
  missing=()
  command -v xvfb-run >/dev/null || missing+=(xvfb)
  command -v xauth >/dev/null || missing+=(xauth)
  if ((${#missing[@]})); then
    sudo="sudo "
    [ "$(id -u)" -ne 0 ] || sudo=""
    start="${sudo}apt-get install ${missing[*]}, then $start"
  fi
  echo "There is no X display to show Morvaline on (DISPLAY is not set); to run it on a virtual one: $start"
  exit 1
fi
exec "$build/app/morvaline"
