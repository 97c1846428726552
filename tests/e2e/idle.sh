#!/usr/bin/env bash
# The program sleeps between its timers' ticks: with one penguin and one loukoum running
# (a move every 20 ms, a jump every 1.1 s), its process uses a small part of one core
# over 3 s, where a wait that returns at once would spin a whole one. A bound on work
# done while nothing is due, not a figure of speed: the moves themselves take little.
# Usage: idle.sh path/to/morvaline[.exe]
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../lib/program.sh"
app=${1:?usage: idle.sh path/to/morvaline[.exe]}

# User and system CPU time of a process, in clock ticks.
cpu_ticks() { awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$1/stat" 2>/dev/null; }

desk_start
mv_start "$app"
mv_walk Camille 1 1
mv_yes
desk_pointer_to $((DESK_WIDTH - 1)) $((DESK_HEIGHT - 1))
sleep 1
pid=$DESK_APP_PID
start=$(desk_now_us) before=$(cpu_ticks "$pid")
sleep 3
after=$(cpu_ticks "$pid") end=$(desk_now_us)
[ -n "$before" ] && [ -n "$after" ] || desk_die "cannot read the program's CPU time"
share=$(awk -v c=$((after - before)) -v hz="$(getconf CLK_TCK)" -v us=$((end - start)) \
    'BEGIN { printf "%d", 100 * c / hz / (us / 1e6) }')
desk_log "CPU: ${share}% of a core with 1 + 1 sprites"
((share < 20)) || desk_fail "the program uses ${share}% of a core with two sprites, busy between its ticks"

mv_dblclick_stop 20 8
mv_check_ended 3
desk_finish idle
