#!/usr/bin/env bash
# The sprite benchmark of the Windows program under Wine: builds it (build-windows.sh),
# runs bench/morvaline_bench.exe on a private Xvfb desktop with openbox and prints its
# figures (tick rates, moves, the process's CPU and memory as Windows counts them), then
# what Linux sees over the same 20 s: the CPU of the program's process, of Wine's server
# and of the X server, the process's resident memory, and the size of the program.
#
#   tools/bench-windows.sh [penguins loukoums seconds]   (default 50 50 20)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
penguins=${1:-50} loukoums=${2:-50} seconds=${3:-20}
source "$here/build-windows.sh" >/dev/null
source "$here/desktop.sh"
source "$here/wine.sh"

desk_start
# The clean-up must run to its end: a kill of a process already gone is no error there.
trap 'set +e; desk_cleanup' EXIT
wine_start --dpi 96

ticks=$(getconf CLK_TCK)
# User + system CPU ticks of a process.
cpu() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
# The server of this run's prefix.
server_pid() {
    local dir
    for dir in /proc/[0-9]*; do
        [[ "$(readlink "$dir/exe" 2>/dev/null)" == *wineserver* ]] || continue
        tr '\0' '\n' <"$dir/environ" 2>/dev/null | grep -qx "WINEPREFIX=$WINEPREFIX" && { echo "${dir#/proc/}"; return; }
    done
}

log=$DESK_TMP/bench.log
wine_launch "$windows_build/bench/morvaline_bench.exe" "$penguins" "$loukoums" "$seconds" >"$log" 2>&1
app=$WINE_APP_PID
desk_poll 30 grep -q measuring "$log" || desk_die "the benchmark did not start: $(cat "$log")"
server=$(server_pid)
xvfb=${DESK_PIDS[0]}
a0=$(cpu "$app") s0=$(cpu "$server") x0=$(cpu "$xvfb") t0=$(date +%s.%N)
sleep "$((seconds - 1))"
a1=$(cpu "$app") s1=$(cpu "$server") x1=$(cpu "$xvfb") t1=$(date +%s.%N)
rss=$(awk '/^VmRSS/ { print $2 }' "/proc/$app/status")
hwm=$(awk '/^VmHWM/ { print $2 }' "/proc/$app/status")
wait "$app" || desk_die "the benchmark failed: $(cat "$log")"
grep -v measuring "$log"

percent() { awk -v d="$1" -v t="$ticks" -v w="$(awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }')" \
    'BEGIN { printf "%.1f", 100 * d / t / w }'; }
echo "As Linux sees it, over $(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.1f", b - a }') s (% of one core):"
echo "  the program's process $(percent $((a1 - a0)))%, wineserver $(percent $((s1 - s0)))%, Xvfb $(percent $((x1 - x0)))%"
echo "  the program's resident memory $(awk -v k="$rss" 'BEGIN { printf "%.1f", k / 1024 }') MiB (peak $(awk -v k="$hwm" 'BEGIN { printf "%.1f", k / 1024 }') MiB)"
exe=$windows_build/app/morvaline.exe
stripped=$DESK_TMP/morvaline-stripped.exe
x86_64-w64-mingw32-strip -o "$stripped" "$exe"
echo "morvaline.exe: $(stat -c %s "$exe") bytes ($(stat -c %s "$stripped") stripped)"
