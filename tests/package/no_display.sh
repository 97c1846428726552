#!/usr/bin/env bash
# tools/run.sh without a display, in a scratch copy of the tools with stand-ins for the
# build: it fails with one line that shows how to start the program on a virtual display,
# and, where xvfb-run or the xauth it needs is missing, which packages to install first.
# Usage: no_display.sh path/to/repository
set -u
source_root=${1:?usage: no_display.sh path/to/repository}
source "$(dirname "${BASH_SOURCE[0]}")/../lib/checks.sh"
checks_start package-no-display

root=$tmp/tree
mkdir -p "$root/tools/lib" "$tmp/bin"
cp "$source_root/tools/run.sh" "$root/tools/"
cp "$source_root/tools/lib/packages.sh" "$root/tools/lib/"
# Every package installed, a build that does nothing, and no other command than these.
printf '#!/bin/sh\necho "install ok installed"\n' >"$tmp/bin/dpkg-query"
printf '#!/bin/sh\nexit 0\n' >"$tmp/bin/cmake"
chmod +x "$tmp/bin/"*
for command in dirname id nproc grep; do
    ln -s "$(command -v "$command")" "$tmp/bin/$command"
done

start="xvfb-run -a -s '-screen 0 1280x1024x24' $root/build-release/app/morvaline"
sudo="sudo "
[ "$(id -u)" != 0 ] || sudo=""
# The commands there, and the line expected after "to run it on a virtual one: ".
for case in ":${sudo}apt-get install xvfb xauth, then $start" \
    "xvfb-run:${sudo}apt-get install xauth, then $start" \
    "xvfb-run xauth:$start"; do
    there=${case%%:*} want=${case#*:}
    rm -f "$tmp/bin/xvfb-run" "$tmp/bin/xauth"
    for command in $there; do printf '#!/bin/sh\n' >"$tmp/bin/$command" && chmod +x "$tmp/bin/$command"; done
    out=$(cd "$tmp" && env -u DISPLAY PATH="$tmp/bin" "$BASH" "$root/tools/run.sh" 2>&1)
    status=$?
    [ "$status" = 1 ] || fail "with ${there:-neither xvfb-run nor xauth}: status $status"
    [ "$out" = "There is no X display to show Morvaline on (DISPLAY is not set); to run it on a virtual one: $want" ] ||
        fail "with ${there:-neither xvfb-run nor xauth} it says: $out"
done

checks_finish "tools/run.sh without a display"
