#!/usr/bin/env bash
# Writes the downloads into dist/: the Debian package, made by CPack from the install
# rules in a release build of its own (build-package/), and, when tools/build-windows.sh
# is in the tree, the Windows program with its SHA-256 checksum.
# Usage: tools/package.sh [--deb | --windows]   (one of the two only; both by default)
# MORVALINE_DIST and MORVALINE_PACKAGE_BUILD choose other folders.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dist="${MORVALINE_DIST:-$root/dist}"
build="${MORVALINE_PACKAGE_BUILD:-$root/build-package}"

deb=1 windows=1
case "${1:-}" in
  "") ;;
  --deb) windows=0 ;;
  --windows) deb=0 ;;
  *) echo "usage: $0 [--deb | --windows]" >&2; exit 2 ;;
esac
mkdir -p "$dist"

if ((deb)); then
  packages=(
    g++ make cmake pkg-config
    qt6-base-dev libgl-dev libxcb1-dev libx11-dev
    dpkg-dev file
  )
  source "$root/tools/packages.sh"
  install_missing "${packages[@]}"

  # Debian's compiler and linker flags, as its own packages are built (from the root, so
  # that the build path is mapped to "."); the build type None adds none of its own, and
  # CPack strips the program. Debian Policy 11.11: the programs of games go to /usr/games,
  # their manual pages to section 6.
  flag() { (cd "$root" && dpkg-buildflags --get "$1"); }
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=None \
    -DCMAKE_CXX_FLAGS="$(flag CPPFLAGS) $(flag CXXFLAGS)" -DCMAKE_EXE_LINKER_FLAGS="$(flag LDFLAGS)" \
    -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_BINDIR=games \
    -DMORVALINE_TESTS=OFF -DMORVALINE_BENCH=OFF -DMORVALINE_FUZZ=OFF >/dev/null
  cmake --build "$build" -j 2

  rm -f "$build"/cpack/morvaline_*.deb "$dist"/morvaline_*.deb
  (cd "$build" && cpack -G DEB >/dev/null)
  shopt -s nullglob
  debs=("$build"/cpack/morvaline_*.deb)
  ((${#debs[@]} == 1)) || { echo "cpack made ${#debs[@]} packages, expected one" >&2; exit 1; }
  cp "${debs[0]}" "$dist/"
  echo "Debian package: $dist/$(basename "${debs[0]}")"
fi

if ((windows)); then
  if [ -f "$root/tools/build-windows.sh" ]; then
    rm -f "$dist/morvaline.exe" "$dist/morvaline.exe.sha256"
    bash "$root/tools/build-windows.sh"
    exe="$root/build-windows/app/morvaline.exe"
    [ -f "$exe" ] || { echo "tools/build-windows.sh did not make $exe" >&2; exit 1; }
    cp "$exe" "$dist/morvaline.exe"
    # Checked with: sha256sum -c morvaline.exe.sha256, in the folder of both.
    (cd "$dist" && sha256sum morvaline.exe >morvaline.exe.sha256)
    echo "Windows program: $dist/morvaline.exe, checksum in $dist/morvaline.exe.sha256"
  else
    echo "Windows download skipped: there is no tools/build-windows.sh in this tree."
  fi
fi
