#!/usr/bin/env bash
# A long run on a real desktop: 50 penguins and 50 loukoums with the pointer moving to a
# random place every second, the program's resident memory (VmRSS) sampled at a fixed
# period. Prints the table and the growth; fails when the RSS at the end exceeds the RSS
# at the end of the warm-up by 1 MiB (1024 KiB) or more, or when the program ends, or
# when the stop window no longer ends it. Too long for CI: tools/soak.sh runs it.
# Usage: soak.sh path/to/morvaline [seconds (600)] [warm-up seconds (60)] [period (10)]
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../lib/program.sh"
app=${1:?usage: soak.sh path/to/morvaline [seconds] [warm-up seconds] [period]}
duration=${2:-600}
warmup=${3:-60}
period=${4:-10}
limit_kib=1024

rss_kib() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status" 2>/dev/null; }
# User and system CPU time of a process in seconds.
cpu_seconds() {
    awk -v hz="$(getconf CLK_TCK)" '{ sub(/^.*\) /, ""); printf "%.1f\n", ($12 + $13) / hz }' "/proc/$1/stat"
}

desk_start
mv_start "$app"
mv_walk x 50 50
mv_yes
mv_check_stop
all_shown() { (($(desk_override_windows "$DESK_APP_PID" | wc -l) == 100)); }
# The last penguin shows after 6 s; 15 s leaves room for a loaded machine.
desk_poll 15 all_shown || desk_die "$(desk_override_windows "$DESK_APP_PID" | wc -l) sprite windows shown, expected 100"
desk_log "100 sprite windows shown; soaking for $duration s, a sample every $period s"

pid=$DESK_APP_PID
start=$(desk_now_us)
next_sample=0
warm_rss=
printf 'soak: %6s %10s %6s\n' "t/s" "VmRSS/KiB" "CPU/s"
while :; do
    elapsed=$((($(desk_now_us) - start) / 1000000))
    desk_alive "$pid" || desk_die "the program ended after $elapsed s: $(tail -n 5 "$DESK_APP_LOG")"
    if ((elapsed >= next_sample)); then
        rss=$(rss_kib "$pid")
        printf 'soak: %6d %10d %6s\n' "$elapsed" "$rss" "$(cpu_seconds "$pid")"
        [ -z "$warm_rss" ] && ((elapsed >= warmup)) && warm_rss=$rss
        ((elapsed >= duration)) && break
        next_sample=$((next_sample + period))
    fi
    # The pointer wanders: whatever sprite it lands on jumps away.
    desk_pointer_to $((RANDOM % DESK_WIDTH)) $((RANDOM % DESK_HEIGHT))
    sleep 1
done
growth=$((rss - warm_rss))
printf 'soak: %d s of 50 penguins and 50 loukoums: VmRSS %d KiB after the %d s warm-up, %d KiB at the end, growth %+d KiB (limit %d)\n' \
    "$elapsed" "$warm_rss" "$warmup" "$rss" "$growth" "$limit_kib"
((growth < limit_kib)) || desk_fail "VmRSS grew by $growth KiB after the warm-up"
all_shown || desk_fail "$(desk_override_windows "$pid" | wc -l) sprite windows shown at the end, expected 100"

desk_pointer_to $((DESK_WIDTH - 1)) $((DESK_HEIGHT - 1))
mv_dblclick_stop 27 8
# The program ends at once; 3 s leaves room for a loaded machine.
mv_check_ended 3
desk_finish soak
