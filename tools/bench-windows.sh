#!/usr/bin/env bash
# The sprite benchmark of the Windows program under Wine: builds it (build-windows.sh),
# runs bench/morvaline_bench.exe (the program's sprite classes through the layer) and
# bench/morvaline_floor.exe (a plain Win32 program moving the same windows) one after
# the other on a private Xvfb desktop with openbox, and prints for each its own figures
# (tick rates, moves, the process's CPU as Windows counts it), then what Linux sees over
# the same span: the CPU of the process, of Wine's server and of the X server, the
# system calls of the process (every thread) and of the server per move, counted by
# perf on the kernel's system-call tracepoint (strace would slow both threefold), and
# the process's resident memory; then the requests to Wine's server per move and the
# timer's re-arms (set_timer) per move, from the server's own trace; then both again,
# 2 + 5 sprites, over an X link that holds every byte back MORVALINE_X_DELAY_MS
# (default 30, 0 for none) each way (bench/x_relay.py), with a warm-up of
# MORVALINE_SLOW_WARM_UP seconds (default 6: a start over such a link takes seconds),
# their rates and the replies each waited for once warm, and how long the wizard and
# the floor's first window take to show over it; last, the size of the program.
#
#   tools/bench-windows.sh [penguins loukoums seconds]   (default 50 50 20)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
penguins=${1:-50} loukoums=${2:-50} seconds=${3:-20}
source "$here/build-windows.sh" >/dev/null
install_missing linux-perf
source "$here/lib/desktop.sh"
source "$here/lib/wine.sh"

delay_ms=${MORVALINE_X_DELAY_MS:-30}
slow_warm_up=${MORVALINE_SLOW_WARM_UP:-6}
# The relay reaches the X server over TCP.
DESK_XVFB_ARGS=(-listen tcp)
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
span() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", b - a }'; }
percent() { awk -v d="$1" -v t="$ticks" -v w="$2" 'BEGIN { printf "%.1f", 100 * d / t / w }'; }

# launch EXE LOG: starts it and waits for the end of its warm-up.
launch() {
    wine_launch "$1" "$penguins" "$loukoums" "$seconds" >"$2" 2>&1
    desk_poll 30 grep -q measuring "$2" || desk_die "$1 did not start: $(cat "$2")"
}

# measure NAME EXE: its figures and what Linux sees of the run.
measure() {
    local log=$DESK_TMP/$1.log app server xvfb a0 s0 x0 t0 a1 s1 x1 t1 rss hwm w moves
    launch "$2" "$log"
    app=$WINE_APP_PID server=$(server_pid) xvfb=${DESK_PIDS[0]}
    a0=$(cpu "$app") s0=$(cpu "$server") x0=$(cpu "$xvfb") t0=$(date +%s.%N)
    perf stat -e raw_syscalls:sys_enter -x, -o "$DESK_TMP/$1-app.calls" -p "$app" -- sleep "$((seconds - 1))" &
    local counter=$!
    perf stat -e raw_syscalls:sys_enter -x, -o "$DESK_TMP/$1-server.calls" -p "$server" -- sleep "$((seconds - 1))"
    wait "$counter"
    a1=$(cpu "$app") s1=$(cpu "$server") x1=$(cpu "$xvfb") t1=$(date +%s.%N)
    rss=$(awk '/^VmRSS/ { print $2 }' "/proc/$app/status")
    hwm=$(awk '/^VmHWM/ { print $2 }' "/proc/$app/status")
    wait "$app" || desk_die "$2 failed: $(cat "$log")"
    w=$(span "$t0" "$t1")
    echo "== $1"
    grep -v measuring "$log"
    echo "As Linux sees it, over $w s (% of one core):"
    echo "  the program's process $(percent $((a1 - a0)) "$w")%, wineserver $(percent $((s1 - s0)) "$w")%, Xvfb $(percent $((x1 - x0)) "$w")%"
    moves=$(awk -v w="$w" '/^moves\/s/ { print $2 * w }' "$log")
    awk -v m="$moves" -F, '$3 == "raw_syscalls:sys_enter" { c[FILENAME ~ /server/] = $1 }
        END { printf "  system calls per move: the process %.1f, wineserver %.1f\n", c[0] / m, c[1] / m }' \
        "$DESK_TMP/$1-app.calls" "$DESK_TMP/$1-server.calls"
    echo "  the program's resident memory $(awk -v k="$rss" 'BEGIN { printf "%.1f", k / 1024 }') MiB (peak $(awk -v k="$hwm" 'BEGIN { printf "%.1f", k / 1024 }') MiB)"
}

measure morvaline "$windows_build/bench/morvaline_bench.exe"
measure floor "$windows_build/bench/morvaline_floor.exe"

# traced NAME EXE SECONDS: one run with Wine's server tracing every request; prints the
# run's moves, its requests and its set_timer requests.
traced() {
    local log=$DESK_TMP/$1-$3.log trace=$DESK_TMP/$1-$3.trace server
    wineserver -k
    wineserver -w
    wineserver -f -d1 -p 2>"$trace" &
    server=$!
    wine "$2" "$penguins" "$loukoums" "$3" >"$log" 2>&1 || desk_die "$2 failed: $(cat "$log")"
    wineserver -k
    wait "$server" || true
    awk -v w="$3" '/^moves\/s/ { printf "%d ", $2 * w }' "$log"
    awk '/^[0-9a-f]+: [a-z_]+\(/ && !/\) = / { n++; if ($2 ~ /^set_timer\(/) t++ } END { print n + 0, t + 0 }' "$trace"
    rm -f "$trace"
}
# requests NAME EXE: requests per move, over the difference of two runs that differ only
# in their measured span, so that start and end cancel out.
requests() {
    local short long
    short=$(traced "$1" "$2" 2)
    long=$(traced "$1" "$2" 6)
    echo "$short $long" | awk -v n="$1" '{ m = $4 - $1
        printf "%s: wineserver requests per move %.1f, timer re-arms (set_timer) per move %.2f\n", n, ($5 - $2) / m, ($6 - $3) / m }'
}
echo "== requests to Wine's server, $penguins + $loukoums sprites (traced: slower than above)"
requests morvaline "$windows_build/bench/morvaline_bench.exe"
requests floor "$windows_build/bench/morvaline_floor.exe"
# The server as the rest expects it: kept up between programs.
wineserver -p

# relay NAME: starts the delaying relay for the next program; its pid in relay_pid, the
# display it offers in relay_display.
relay() {
    local n=${DISPLAY#:}
    python3 "$here/../bench/x_relay.py" --display "$n" --listen $((n + 50)) --delay-ms "$delay_ms" --count \
        --trace "$DESK_TMP/$1-relay.trace" >"$DESK_TMP/$1-relay.log" 2>&1 &
    relay_pid=$!
    relay_display=localhost:$((n + 50))
    desk_poll 10 grep -q relaying "$DESK_TMP/$1-relay.log" || desk_die "the relay did not start"
}
relay_end() {
    kill "$relay_pid"
    wait "$relay_pid" || true
}
# slow NAME EXE: the rates with the X connection through the delaying relay, and the
# replies waited for once warm.
slow() {
    local log=$DESK_TMP/$1-slow.log app
    relay "$1"
    echo "== $1, X link delayed by $delay_ms ms each way, $slow_warm_up s of warm-up"
    DISPLAY=$relay_display wine "$2" 2 5 "$seconds" "$slow_warm_up" >"$log" 2>&1 &
    app=$!
    desk_poll $((slow_warm_up + 60)) grep -q measuring "$log" || desk_die "$2 did not start: $(cat "$log")"
    kill -USR1 "$relay_pid"
    wait "$app" || desk_die "$2 failed: $(cat "$log")"
    grep -v measuring "$log"
    relay_end
    echo "  replies waited for, the most: $(grep -E '^ +[0-9]+ ' "$DESK_TMP/$1-relay.log" | head -3 |
        awk '{ s = s (NR > 1 ? ", " : "") $1 " " $2 } END { print s }')"
    echo "  once warm: $(sed -n '/^since the mark/,$p' "$DESK_TMP/$1-relay.log" | grep -E '^ +[0-9]+ ' | head -3 |
        awk '{ s = s (NR > 1 ? ", " : "") $1 " " $2 } END { print s ? s : "none" }')"
}
shows() { xdotool search --onlyvisible --class "$1" >/dev/null 2>&1; }
# first_window NAME CLASS EXE [ARGS...]: how long from its start until a window of the X
# class CLASS shows, over the delaying relay.
first_window() {
    local name=$1 class=$2 app t0 t1
    shift 2
    relay "$name-start"
    t0=$(desk_now_us)
    DISPLAY=$relay_display wine "$@" >"$DESK_TMP/$name-start.log" 2>&1 &
    app=$!
    desk_poll 60 shows "$class" || desk_die "$1 showed no window in 60 s"
    t1=$(desk_now_us)
    kill "$app"
    wait "$app" || true
    relay_end
    awk -v n="$name" -v d=$((t1 - t0)) 'BEGIN { printf "%s: shown %.2f s after its start\n", n, d / 1e6 }'
}
if ((delay_ms > 0)); then
    slow morvaline "$windows_build/bench/morvaline_bench.exe"
    slow floor "$windows_build/bench/morvaline_floor.exe"
    echo "== the first window, X link delayed by $delay_ms ms each way"
    first_window wizard '^morvaline\.exe$' "$windows_build/app/morvaline.exe"
    first_window floor '^morvaline_floor\.exe$' "$windows_build/bench/morvaline_floor.exe" 2 5 5
fi
exe=$windows_build/app/morvaline.exe
stripped=$DESK_TMP/morvaline-stripped.exe
x86_64-w64-mingw32-strip -o "$stripped" "$exe"
echo "morvaline.exe: $(stat -c %s "$exe") bytes ($(stat -c %s "$stripped") stripped)"
