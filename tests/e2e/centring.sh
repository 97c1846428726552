#!/usr/bin/env bash
# The wizard centred by its frame under GNOME's window managers (mutter, whose frame is a
# title bar only, and metacity), fluxbox (which tells the frame only once the window is mapped),
# openbox and no window manager: the frame is centred on the screen
# within 1 px, where it was first mapped too (but under mutter and fluxbox), and Left,
# Top, Width and Height, as the program reads them, are the frame that is on
# the screen. The program runs with a probe that prints those four.
# Usage: centring.sh path/to/morvaline_frame_probe
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../lib/program.sh"
probe=${1:?usage: centring.sh path/to/morvaline_frame_probe}
[ -x "$probe" ] || desk_die "$probe is not an executable"

# The probe's latest line: "left top width height" in pixels.
ce_read() { grep -E '^-?[0-9.]+ -?[0-9.]+ [0-9.]+ [0-9.]+$' "$DESK_APP_LOG" | tail -n 1; }

# ce_agree FX FY FW FH: whether the program reads the frame FWxFH+FX+FY (the place
# within half a pixel, as it keeps fractions; the size exactly).
ce_agree() {
    local line
    line=$(ce_read)
    [ -n "$line" ] && awk -v fx="$1" -v fy="$2" -v fw="$3" -v fh="$4" -v l="$line" 'BEGIN {
        split(l, v, " "); d = 0.51
        exit !(v[1] - fx <= d && fx - v[1] <= d && v[2] - fy <= d && fy - v[2] <= d &&
            v[3] == fw && v[4] == fh) }'
}

# ce_case WM: the wizard's frame on the screen, its centring and what the program reads.
ce_case() {
    local fx fy fw fh dx dy extents top first tx ty tw th
    if [ "$1" = none ]; then desk_start --no-wm; else desk_start --wm "$1"; fi
    mv_watch_maps
    desk_launch "$probe"
    MV_WIZARD=$(desk_wait_window Morvaline 10) || desk_die "$1: no window titled Morvaline within 10 s"
    # Framed and placed once the window manager is done with it.
    if [ "$1" != none ]; then
        desk_poll 5 eval '[ "$(desk_frame_extents "$MV_WIZARD")" != "0 0 0 0" ]' ||
            desk_die "$1: the wizard has no frame"
    fi
    sleep 0.5
    extents=$(desk_frame_extents "$MV_WIZARD")
    read -r fx fy fw fh <<<"$(desk_frame_geometry "$MV_WIZARD")"
    desk_log "$1: frame extents $extents, frame ${fw}x${fh}+${fx}+${fy}, the program reads $(ce_read)"
    # Twice the distance between the frame's centre and the screen's, within 2 (1 px).
    dx=$((2 * fx + fw - DESK_WIDTH)) dy=$((2 * fy + fh - DESK_HEIGHT))
    ((dx >= -2 && dx <= 2 && dy >= -2 && dy <= 2)) ||
        desk_fail "$1: frame ${fw}x${fh}+${fx}+${fy} (extents $extents) is not centred on the ${DESK_WIDTH}x${DESK_HEIGHT} screen"
    # Where it first appeared: already there, the frame the window manager said it would
    # put allowed for, so the window it mapped on the root has not moved since. Not seen
    # under mutter, which sizes that window only after the map, nor under fluxbox, which
    # tells the frame only once the window is mapped: there the first map is centred for
    # no frame, and the frame once it is told.
    top=$(desk_toplevel "$MV_WIZARD")
    first=$(mv_geometry_at mapped "$top")
    read -r tx ty tw th _ <<<"$(desk_geometry "$top")"
    desk_log "$1: the window on the root first mapped at ${first:-?}, now at $tx $ty $tw $th (x y width height)"
    if [ "$1" != mutter ] && [ "$1" != fluxbox ]; then
        [ "$first" = "$tx $ty $tw $th" ] ||
            desk_fail "$1: the window on the root was first mapped at ${first:-?} (x y width height), then moved to $tx $ty $tw $th"
    fi
    desk_poll 2 ce_agree "$fx" "$fy" "$fw" "$fh" ||
        desk_fail "$1: Left, Top, Width, Height read $(ce_read), the frame is at $fx $fy, ${fw}x${fh}"
    desk_alive "$DESK_APP_PID" || desk_die "$1: the program ended: $(tail -n 3 "$DESK_APP_LOG")"
    desk_cleanup
}

ce_case mutter
ce_case metacity
ce_case fluxbox
ce_case openbox
ce_case none
desk_finish centring
