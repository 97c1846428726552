#!/usr/bin/env bash
# The wizard on a real desktop: its size and centred frame, a walk from the welcome
# text to the summary with the keyboard, the information box of "Annuler", and the close
# box ending the program.
# Usage: wizard.sh path/to/morvaline [directory for a screenshot of each step]
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../lib/program.sh"
app=${1:?usage: wizard.sh path/to/morvaline [screenshot directory]}
MV_SHOTS=${2:-}
[ -n "$MV_SHOTS" ] && mkdir -p "$MV_SHOTS"

desk_start
mv_start "$app"

read -r x y w h _ <<<"$(desk_geometry "$MV_WIZARD")"
[ "$w $h" = "312 213" ] || desk_fail "client area is ${w}x${h}, expected 312x213"
read -r l r t b <<<"$(desk_frame_extents "$MV_WIZARD")"
((t > 0)) || desk_die "the wizard has no title bar (frame extents $l $r $t $b)"
read -r fx fy fw fh <<<"$(desk_frame_geometry "$MV_WIZARD")"
# Twice the distance between the frame's centre and the screen's, within 2 (1 px).
dx=$((2 * fx + fw - DESK_WIDTH)) dy=$((2 * fy + fh - DESK_HEIGHT))
((dx >= -2 && dx <= 2 && dy >= -2 && dy <= 2)) ||
    desk_fail "frame ${fw}x${fh}+${fx}+${fy} is not centred on the ${DESK_WIDTH}x${DESK_HEIGHT} screen"
desk_log "client ${w}x${h}+${x}+${y}, frame ${fw}x${fh}+${fx}+${fy}"

# Escape clicks "Annuler": the information box, which Return closes, and the wizard again.
desk_key Escape
box=$(desk_wait_window Information 5) || desk_die "no box titled Information within 5 s of Escape"
desk_key Return
desk_poll 5 bash -c "! xwininfo -id $box 2>/dev/null | grep -q IsViewable" || desk_die "the information box is still up after Return"
if desk_wm_ready; then
    desk_poll 5 desk_is_active "$MV_WIZARD" || desk_die "the wizard does not get the focus back after the box"
fi
desk_log "information box shown and closed"

# Return on the welcome, a name, Return, Return keeps 10, Return keeps 5: the summary.
# Each key must change what the wizard shows.
mv_walk Camille
[ "$(desk_find_window Morvaline)" = "$MV_WIZARD" ] || desk_die "the wizard is not shown on the summary"
desk_log "summary reached"

desk_click_close_box "$MV_WIZARD"
# 3 s: an idle program ends at once; the rest is room for a loaded machine.
desk_wait_exit "$DESK_APP_PID" 3 || desk_die "the program still runs 3 s after a click on the close box"
[ "$DESK_STATUS" = 0 ] || desk_fail "the program ended with status $DESK_STATUS after the close box"
desk_finish wizard
