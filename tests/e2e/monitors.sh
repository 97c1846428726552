#!/usr/bin/env bash
# Screens the layer's screen is not the whole root of:
# 1. Two monitors on one 3200x1200 screen (xrandr --setmonitor), the primary a 1280x800
#    laptop at 1920,400 beside a 1920x1200 one, bottoms aligned: the wizard's frame is
#    centred on the primary, the stop window is at its top-left corner, every sprite
#    lies on it; when the primary moves to 0,400 the sprites follow it.
# 2. A display with two X screens, the program on the second (DISPLAY=:N.1, no window
#    manager): the wizard, the stop window and every sprite are on that screen.
# Usage: monitors.sh path/to/morvaline
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../lib/program.sh"
app=${1:?usage: monitors.sh path/to/morvaline}
[ -x "$app" ] || desk_die "$app is not an executable"

# mo_on X Y W H: every sprite window shown overlaps the rectangle (a loukoum wrapping at
# an edge lies partly outside it).
mo_on() {
    local list
    list=$(desk_override_windows "$DESK_APP_PID")
    [ -n "$list" ] && awk -v x="$1" -v y="$2" -v w="$3" -v h="$4" '
        !($2 < x + w && x < $2 + $4 && $3 < y + h && y < $3 + $5) { bad = 1 } END { exit bad }' <<<"$list"
}

mo_shown() { (($(desk_override_windows "$DESK_APP_PID" | wc -l) == $1)); }

# 1. Two monitors.
DESK_WIDTH=3200 DESK_HEIGHT=1200
desk_start
xrandr --setmonitor big 1920/508x1200/318+0+0 none &&
    xrandr --setmonitor '*laptop' 1280/300x800/190+1920+400 none || desk_die "xrandr cannot set the monitors"
xrandr --listmonitors | grep -q '\*laptop' || desk_die "the laptop is not the primary monitor: $(xrandr --listmonitors)"
mv_start "$app"
read -r fx fy fw fh <<<"$(desk_frame_geometry "$MV_WIZARD")"
dx=$((2 * fx + fw - 2 * 1920 - 1280)) dy=$((2 * fy + fh - 2 * 400 - 800))
((dx >= -2 && dx <= 2 && dy >= -2 && dy <= 2)) ||
    desk_fail "the wizard's frame ${fw}x${fh}+${fx}+${fy} is not centred on the primary monitor 1280x800+1920+400"
mv_walk Camille 4 4
mv_yes
read -r x y w h _ <<<"$(desk_geometry "$MV_STOP")"
[ "$x $y $w $h" = "1920 400 55 17" ] || desk_fail "the stop window is ${w}x${h}+${x}+${y}, expected 55x17+1920+400"
desk_pointer_to 100 100
desk_poll 5 mo_shown 8 || desk_die "$(desk_override_windows "$DESK_APP_PID" | wc -l) sprites shown, expected 8"
desk_poll 5 mo_on 1920 400 1280 800 ||
    desk_fail "sprites off the primary monitor: $(desk_override_windows "$DESK_APP_PID" | tr '\n' ';')"
xrandr --delmonitor laptop && xrandr --setmonitor '*laptop' 1280/300x800/190+0+400 none ||
    desk_die "xrandr cannot move the laptop"
desk_poll 8 mo_on 0 400 1280 800 ||
    desk_fail "sprites not on the moved primary monitor: $(desk_override_windows "$DESK_APP_PID" | tr '\n' ';')"
desk_log "sprites on the moved primary: $(desk_override_windows "$DESK_APP_PID" | awk '{ printf "%s,%s ", $2, $3 }')"
mv_dblclick_stop 20 8
mv_check_ended 3
desk_cleanup

# 2. Two X screens, the program on the second.
DESK_WIDTH=1280 DESK_HEIGHT=1024
DESK_XVFB_ARGS=(-screen 1 1280x1024x24)
desk_start --no-wm
first=$(xwininfo -root | awk '/Window id:/ { print $4 }')
# The program and the tools (screenshots included) on the second screen.
export DISPLAY=$DISPLAY.1
second=$(xwininfo -root | awk '/Window id:/ { print $4 }')
[ "$first" != "$second" ] || desk_die "Xvfb made one screen only"
mo_root() { xwininfo -tree -id "$1" 2>/dev/null | awk '/Root window id:/ { print $4 }'; }
desk_launch "$app"
MV_WIZARD=$(desk_wait_window Morvaline 10) || desk_die "two screens: no wizard within 10 s"
[ "$(mo_root "$MV_WIZARD")" = "$second" ] || desk_fail "two screens: the wizard is not on the second screen"
# With no window manager the keys go to the window under the pointer.
xdotool mousemove --screen 1 640 512
MV_LAST=$DESK_TMP/wizard-0.png
desk_poll 5 desk_shot_window "$MV_WIZARD" "$MV_LAST" || desk_die "no screenshot of the wizard"
mv_walk Camille 3 3
desk_key Return
MV_STOP=$(desk_wait_window "Stop !" 5) || desk_die "two screens: no stop window"
[ "$(mo_root "$MV_STOP")" = "$second" ] || desk_fail "two screens: the stop window is not on the second screen"
desk_poll 5 mo_shown 6 || desk_die "two screens: $(desk_override_windows "$DESK_APP_PID" | wc -l) sprites shown, expected 6"
while read -r id _; do
    [ "$(mo_root "$id")" = "$second" ] || desk_fail "two screens: sprite $id is on $(mo_root "$id"), not on the second screen ($second; the first is $first)"
done < <(desk_override_windows "$DESK_APP_PID")
desk_log "two screens: the wizard, the stop window and 6 sprites on the second screen"
desk_finish monitors
