#!/usr/bin/env bash
# The Debian package built again by tools/package.sh, in another build folder, is the
# same file as the one given, byte for byte; its build prints no compiler warning, and
# the script says the package's size.
# Usage: reproducible.sh path/to/repository path/to/morvaline_VERSION_ARCH.deb scratch-folder
set -u
root=${1:?usage: reproducible.sh repository package.deb folder}
deb=${2:?usage: reproducible.sh repository package.deb folder}
again=${3:?usage: reproducible.sh repository package.deb folder}
rm -rf "$again"
MORVALINE_DIST="$again/dist" MORVALINE_PACKAGE_BUILD="$again/build-elsewhere" \
    bash "$root/tools/package.sh" --deb >"$again.log" 2>&1 || { cat "$again.log"; echo "FAIL: tools/package.sh failed" >&2; exit 1; }
# Built from nothing, the package's program compiles without a warning.
if grep -F 'warning:' "$again.log" >&2; then
    echo "FAIL: the package's build prints warnings" >&2
    exit 1
fi
second=$again/dist/$(basename "$deb")
if ! cmp "$deb" "$second"; then
    echo "FAIL: the package built in another folder differs; their files:" >&2
    diff <(dpkg-deb -c "$deb") <(dpkg-deb -c "$second") >&2
    diff <(dpkg-deb -I "$deb") <(dpkg-deb -I "$second") >&2
    exit 1
fi
grep -qF "Debian package: $second, $(stat -c %s "$second") bytes" "$again.log" ||
    { echo "FAIL: tools/package.sh does not say the package's size: $(grep -F 'Debian package' "$again.log")" >&2; exit 1; }
rm -rf "$again"
echo "PASS: package reproducible"
