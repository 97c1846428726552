#!/usr/bin/env bash
# Desktops whose panels reserve strips of the screen: the program's screen is still the
# whole monitor. The wizard is centred on it, the stop window sits at its top-left
# corner, 0,0, and the penguins land in the reserved strips too.
# 1. Under openbox, a dock window with a strut, 100 px on the right and 40 px at the
#    bottom, which openbox keeps out of its work area. (On the left or at the top a strip
#    would not do: openbox pulls a window that it covers back into the work area.)
# 2. With no window manager, a work area told on the root, 100 px off the left and 40 px
#    off the top: nothing moves the stop window there but the program.
# Usage: panels.sh path/to/morvaline
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../lib/program.sh"
app=${1:?usage: panels.sh path/to/morvaline}
[ -x "$app" ] || desk_die "$app is not an executable"

# pa_landed CONDITION: a penguin's "id x y width height" meets the awk condition.
pa_landed() { desk_override_windows "$DESK_APP_PID" | awk "$1 { found = 1 } END { exit !found }"; }

# 1. A dock under openbox.
desk_start
# The panel: any client window, made a dock that reserves its strips.
xmessage -name morvaline-panel -geometry 80x30+1190+990 panel >/dev/null 2>&1 &
DESK_PIDS+=($!)
panel=$(desk_wait_window morvaline-panel 5) || desk_die "no panel window"
xprop -id "$panel" -f _NET_WM_WINDOW_TYPE 32a -set _NET_WM_WINDOW_TYPE _NET_WM_WINDOW_TYPE_DOCK
xprop -id "$panel" -f _NET_WM_STRUT 32c -set _NET_WM_STRUT "0, 100, 0, 40"
xprop -id "$panel" -f _NET_WM_STRUT_PARTIAL 32c \
    -set _NET_WM_STRUT_PARTIAL "0, 100, 0, 40, 0, 0, 0, 1023, 0, 0, 0, 1279"
pa_reserved() { xprop -root _NET_WORKAREA | grep -q '= 0, 0, 1180, 984,'; }
desk_poll 5 pa_reserved || desk_die "openbox reserves no strip: $(xprop -root _NET_WORKAREA)"

mv_start "$app"
read -r fx fy fw fh <<<"$(desk_frame_geometry "$MV_WIZARD")"
dx=$((2 * fx + fw - DESK_WIDTH)) dy=$((2 * fy + fh - DESK_HEIGHT))
((dx >= -2 && dx <= 2 && dy >= -2 && dy <= 2)) ||
    desk_fail "the wizard's frame ${fw}x${fh}+${fx}+${fy} is not centred on the whole screen"
# Penguins only: they land inside the program's screen, where a loukoum may wrap out of it.
mv_walk Camille 10 0
mv_yes
mv_check_stop

desk_poll 20 pa_landed '$2 + $4 > 1180' || desk_fail "no penguin landed in the right strip in 20 s"
desk_poll 20 pa_landed '$3 + $5 > 984' || desk_fail "no penguin landed in the bottom strip in 20 s"
desk_log "penguins: $(desk_override_windows "$DESK_APP_PID" | awk '{ printf "%s,%s ", $2, $3 }')"
mv_dblclick_stop 54 16
mv_check_ended 3
desk_cleanup

# 2. A work area on the root, no window manager.
desk_start --no-wm
xprop -root -f _NET_WORKAREA 32c -set _NET_WORKAREA "100, 40, 1180, 984"
desk_launch "$app"
MV_WIZARD=$(desk_wait_window Morvaline 10) || desk_die "no wizard within 10 s"
read -r x y w h _ <<<"$(desk_geometry "$MV_WIZARD")"
dx=$((2 * x + w - DESK_WIDTH)) dy=$((2 * y + h - DESK_HEIGHT))
((dx >= -2 && dx <= 2 && dy >= -2 && dy <= 2)) ||
    desk_fail "no window manager: the wizard ${w}x${h}+${x}+${y} is not centred on the whole screen"
# With no window manager the keys go to the window under the pointer.
desk_pointer_to $((x + w / 2)) $((y + h / 2))
MV_LAST=$DESK_TMP/wizard-0.png
desk_poll 5 desk_shot_window "$MV_WIZARD" "$MV_LAST" || desk_die "no screenshot of the wizard"
mv_walk Camille 10 0
mv_yes
read -r x y w h _ <<<"$(desk_geometry "$MV_STOP")"
[ "$x $y $w $h" = "0 0 55 17" ] || desk_fail "no window manager: the stop window is ${w}x${h}+${x}+${y}, expected 55x17+0+0"
desk_poll 20 pa_landed '$2 < 100' || desk_fail "no window manager: no penguin landed in the left strip in 20 s"
desk_poll 20 pa_landed '$3 < 40' || desk_fail "no window manager: no penguin landed in the top strip in 20 s"
desk_log "no window manager, penguins: $(desk_override_windows "$DESK_APP_PID" | awk '{ printf "%s,%s ", $2, $3 }')"
mv_dblclick_stop 54 16
mv_check_ended 3
desk_finish panels
