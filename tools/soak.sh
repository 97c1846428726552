#!/usr/bin/env bash
# The long soaks, too long for the test suite; both print "soak:" lines with the figures.
#   offscreen: 24 simulated hours of 50 penguins and 50 loukoums on the manual clock
#              (fails on a bound broken, a message box, an end, or 2 MiB of RSS growth
#              between simulated hour 1 and hour 24);
#   desktop:   10 real minutes of the same on a private Xvfb desktop, VmRSS sampled
#              every 10 s (fails on 1 MiB of growth or more after the first minute).
# Usage: tools/soak.sh [offscreen|desktop|all (default)]
# Builds into build/ (or $MORVALINE_BUILD) first, as tools/test.sh does.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
which=${1:-all}
case $which in offscreen | desktop | all) ;; *) echo "usage: $0 [offscreen|desktop|all]" >&2; exit 2 ;; esac
source "$here/setup.sh"

status=0
if [ "$which" != desktop ]; then
    start=$SECONDS
    "$build/tests/soak_day" || status=1
    echo "soak: offscreen day took $((SECONDS - start)) s"
fi
if [ "$which" != offscreen ]; then
    bash "$root/tests/e2e/soak.sh" "$build/app/morvaline" 600 60 10 || status=1
fi
exit $status
