#!/usr/bin/env bash
# Builds Morvaline for a browser with Emscripten into build-web/ and writes
# dist/morvaline.html: one file holding the program and its pictures, which plays when
# opened from disk or from any static host, with no network. Installs what it lacks.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${MORVALINE_WEB_BUILD:-$root/build-web}"
jobs="${MORVALINE_JOBS:-6}"

source "$root/tools/lib/packages.sh"
install_missing cmake make "${web_packages[@]}"

# Debian's Emscripten runs its tools with the node on the PATH; another node than
# Debian's finds Debian's modules (acorn) only through NODE_PATH.
export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs"

cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/emscripten.cmake" \
  -DCMAKE_BUILD_TYPE=MinSizeRel -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" --target morvaline -j "$jobs"
mkdir -p "$root/dist"
cp "$build/app/morvaline.html" "$root/dist/morvaline.html"
size=$(stat -c %s "$root/dist/morvaline.html")
gzipped=$(gzip -9c "$root/dist/morvaline.html" | wc -c)
echo "dist/morvaline.html: $((size / 1024)) KB, $((gzipped / 1024)) KB gzipped"
