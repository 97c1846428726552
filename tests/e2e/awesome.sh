#!/usr/bin/env bash
# The program under awesome, whose default placement moves a window that it has mapped
# where it was asked to a free place of its own (no-overlap), and grants a later move:
# the wizard's frame is centred, the stop window is put back at the top-left corner
# (0,0, 55x17, in the task bar) but once only, a later move stays, and a double-click on
# it ends the program.
# Usage: awesome.sh path/to/morvaline
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../lib/program.sh"
app=${1:?usage: awesome.sh path/to/morvaline}

desk_start --wm awesome
mv_start "$app"
read -r fx fy fw fh <<<"$(desk_frame_geometry "$MV_WIZARD")"
dx=$((2 * fx + fw - DESK_WIDTH)) dy=$((2 * fy + fh - DESK_HEIGHT))
((dx >= -2 && dx <= 2 && dy >= -2 && dy <= 2)) ||
    desk_fail "the wizard's frame ${fw}x${fh}+${fx}+${fy} is not centred under awesome"
mv_walk Camille 0 0
mv_yes
stop_placed() { [ "$(desk_geometry "$MV_STOP" | awk '{ print $1, $2, $3, $4 }')" = "0 0 55 17" ]; }
desk_poll 3 stop_placed || true
mv_check_stop
desk_log "stop window $(desk_geometry "$MV_STOP")"
# Put back once only: a later move, which awesome grants as it granted the program's,
# stays where it was made.
xdotool windowmove "$MV_STOP" 300 200
stop_moved() { [ "$(desk_geometry "$MV_STOP" | awk '{ print $1, $2 }')" = "300 200" ]; }
desk_poll 3 stop_moved || desk_fail "the stop window is not at 300,200 after a later move (put back again?): $(desk_geometry "$MV_STOP")"
sleep 1
stop_moved || desk_fail "the stop window did not stay at 300,200: $(desk_geometry "$MV_STOP")"
mv_dblclick_stop 54 16
mv_check_ended 3
desk_finish awesome
