#!/usr/bin/env bash
# The program under a tiling window manager (i3), beside an open window that fills the
# screen: the wizard and the stop window, both of fixed size, float at their own size
# (the stop window at 0,0, 55x17, in the task bar), the other window keeps the whole
# screen, and a double-click on the stop window's bottom-right pixel ends the program.
# Usage: tiling.sh path/to/morvaline
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../lib/program.sh"
app=${1:?usage: tiling.sh path/to/morvaline}
command -v xmessage >/dev/null || desk_die "xmessage is missing (install x11-utils)"

desk_start --wm i3
# A window already open, as a terminal would be: i3 tiles it over the whole screen.
xmessage -name other -title Other "A window already open" >/dev/null 2>&1 &
DESK_PIDS+=($!)
other=$(desk_wait_window Other 10) || desk_die "xmessage did not show"
ti_tiled() { desk_geometry "$other" | awk '{ print $3, $4 }'; }
ti_full() { read -r w h <<<"$(ti_tiled)"; ((w > DESK_WIDTH * 3 / 4 && h > DESK_HEIGHT * 3 / 4)); }
desk_poll 3 ti_full || desk_die "i3 did not tile the other window over the screen: $(ti_tiled)"
before=$(ti_tiled)
desk_log "the other window is tiled at $before"

mv_start "$app"
read -r _ _ w h _ <<<"$(desk_geometry "$MV_WIZARD")"
[ "$w $h" = "312 213" ] || desk_fail "the wizard is ${w}x${h} under i3, expected its own 312x213"
mv_walk Camille 0 0
mv_yes
# Floated, then put where the program puts it.
stop_placed() { [ "$(desk_geometry "$MV_STOP" | awk '{ print $1, $2, $3, $4 }')" = "0 0 55 17" ]; }
desk_poll 3 stop_placed || true
mv_check_stop
[ "$(ti_tiled)" = "$before" ] || desk_fail "the other window went from $before to $(ti_tiled) when the stop window came"
desk_log "stop window $(desk_geometry "$MV_STOP"), the other window $(ti_tiled)"

mv_dblclick_stop 54 16
mv_check_ended 3
desk_finish tiling
