#!/usr/bin/env bash
# The stop window on a real desktop, with no sprites (0 penguins, 0 loukoums): a
# double-click on its bottom-right pixel ends the program, and a close request from the
# window manager (WM_DELETE_WINDOW) only closes the window.
# Usage: stop.sh path/to/morvaline
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../lib/program.sh"
app=${1:?usage: stop.sh path/to/morvaline}

desk_start

desk_log "first run: double-click"
mv_start "$app"
mv_walk Camille 0 0
mv_yes
mv_check_stop
# The first penguin would show after 1.1 s; leave it twice that to be sure none comes.
sleep 2.2
sprites=$(desk_override_windows "$DESK_APP_PID")
[ -z "$sprites" ] || desk_fail "sprite windows with counts 0 and 0: $sprites"
mv_dblclick_stop 54 16
# The program ends at once; 3 s leaves room for a loaded CI machine.
mv_check_ended 3

desk_log "second run: close request"
mv_start "$app"
mv_walk Camille 0 0
mv_yes
mv_check_stop
mv_close_stop
sleep 1
desk_alive "$DESK_APP_PID" || desk_die "the program ended when the stop window was closed"
shown=$(desk_process_windows "$DESK_APP_PID" | awk '$6 == "IsViewable"')
[ -z "$shown" ] || desk_fail "windows of the program shown after the stop window closed: $shown"
desk_log "the program runs on with no window shown"

desk_finish stop
