#!/usr/bin/env bash
# Writes the downloads into dist/: the Debian package, made by CPack from the install
# rules in a release build of its own (build-package/), and, when tools/build-windows.sh
# is in the tree, the Windows program, stripped, with its SHA-256 checksum.
# Usage: tools/package.sh [--deb | --windows]   (one of the two only; both by default)
# MORVALINE_DIST, MORVALINE_PACKAGE_BUILD and MORVALINE_WINDOWS_BUILD (as build-windows.sh
# takes it) choose other folders.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dist="${MORVALINE_DIST:-$root/dist}"
build="${MORVALINE_PACKAGE_BUILD:-$root/build-package}"
windows_build="${MORVALINE_WINDOWS_BUILD:-$root/build-windows}"

deb=1 windows=1
case "${1:-}" in
  "") ;;
  --deb) windows=0 ;;
  --windows) deb=0 ;;
  *) echo "usage: $0 [--deb | --windows]" >&2; exit 2 ;;
esac
mkdir -p "$dist"

# The same downloads from the same sources, whenever they are made: every time stamp in
# them is the release day's (CPack, gzip and binutils read SOURCE_DATE_EPOCH).
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  release_date=$(sed -n 's/^set(MORVALINE_RELEASE_DATE \([0-9-]*\))$/\1/p' "$root/CMakeLists.txt")
  [ -n "$release_date" ] || { echo "no MORVALINE_RELEASE_DATE in CMakeLists.txt" >&2; exit 1; }
  SOURCE_DATE_EPOCH=$(date -u -d "$release_date 12:00" +%s)
fi
export SOURCE_DATE_EPOCH

if ((deb)); then
  source "$root/tools/lib/packages.sh"
  install_missing "${program_packages[@]}" dpkg-dev file

  # The package preset (no tests, /usr/games as Debian Policy 11.11 wants for games, the
  # build type None that adds no flags of its own) with Debian's compiler and linker
  # flags, as its own packages are built, every hardening feature on (bindnow among them,
  # as lintian asks). The source and the build folder are both mapped to "." so that no
  # path of this machine reaches the program; CPack strips it.
  flag() { (cd "$root" && DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1"); }
  (cd "$root" && cmake --preset package -B "$build" \
    -DCMAKE_CXX_FLAGS="$(flag CPPFLAGS) $(flag CXXFLAGS) -ffile-prefix-map=$build=." -DCMAKE_EXE_LINKER_FLAGS="$(flag LDFLAGS)" >/dev/null)
  cmake --build "$build" -j 2

  rm -f "$build"/cpack/morvaline_*.deb "$dist"/morvaline_*.deb
  (cd "$build" && cpack -G DEB >/dev/null)
  shopt -s nullglob
  debs=("$build"/cpack/morvaline_*.deb)
  ((${#debs[@]} == 1)) || { echo "cpack made ${#debs[@]} packages, expected one" >&2; exit 1; }
  cp "${debs[0]}" "$dist/"
  echo "Debian package: $dist/$(basename "${debs[0]}"), $(stat -c %s "${debs[0]}") bytes"
fi

if ((windows)); then
  if [ -f "$root/tools/build-windows.sh" ]; then
    rm -f "$dist/morvaline.exe" "$dist/morvaline.exe.sha256"
    # The program alone: the tests and benchmarks of that build are not downloaded.
    bash "$root/tools/build-windows.sh" morvaline
    exe="$windows_build/app/morvaline.exe"
    [ -f "$exe" ] || { echo "tools/build-windows.sh did not make $exe" >&2; exit 1; }
    # Without its symbols, less than half the size to download; the resources stay.
    x86_64-w64-mingw32-strip -o "$dist/morvaline.exe" "$exe"
    # Checked with: sha256sum -c morvaline.exe.sha256, in the folder of both.
    (cd "$dist" && sha256sum morvaline.exe >morvaline.exe.sha256)
    echo "Windows program: $dist/morvaline.exe, $(stat -c %s "$dist/morvaline.exe") bytes" \
      "($(stat -c %s "$exe") before stripping), checksum in $dist/morvaline.exe.sha256"
  else
    echo "Windows download skipped: there is no tools/build-windows.sh in this tree."
  fi
fi
