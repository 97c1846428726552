#!/usr/bin/env bash
# Scale settings that cannot serve (negative, zero, not a number, absurdly small or large)
# in QT_SCALE_FACTOR, QT_SCREEN_SCALE_FACTORS and Xft.dpi: each is ignored with one line
# on standard error that names it, and the program runs at the scale it would have
# without it (its wizard 312x213 on this 96 dpi screen, 468x320 where a usable 1.5 stays
# beside it); a usable setting draws no line, the ends of the ranges (a factor of 0.25
# or 16, 24 or 1536 dpi) included. Never a crash, never a program without a window.
# Usage: scales.sh path/to/morvaline
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../lib/program.sh"
app=${1:?usage: scales.sh path/to/morvaline}
[ -x "$app" ] || desk_die "$app is not an executable"

# sc_case NAME SIZE IGNORED XFT [VARIABLE=VALUE...]: with Xft.dpi XFT (none for "-") and
# the variables given, the wizard's client area is SIZE, and standard error has one line
# saying IGNORED is ignored, or none when IGNORED is "-".
sc_case() {
    local name=$1 size=$2 ignored=$3 xft=$4 w h lines
    shift 4
    if [ "$xft" = - ]; then xrdb -remove; else echo "Xft.dpi: $xft" | xrdb -merge; fi
    desk_launch env "$@" "$app"
    if ! MV_WIZARD=$(desk_wait_window Morvaline 10); then
        desk_fail "$name: no wizard within 10 s ($(desk_alive "$DESK_APP_PID" && echo running || echo ended)): $(head -c 300 "$DESK_APP_LOG")"
        kill -9 "$DESK_APP_PID" 2>/dev/null
        desk_wait_exit "$DESK_APP_PID" 5
        return
    fi
    read -r _ _ w h _ <<<"$(desk_geometry "$MV_WIZARD")"
    [ "${w}x$h" = "$size" ] || desk_fail "$name: the wizard is ${w}x$h, expected $size"
    if ((w <= DESK_WIDTH && h <= DESK_HEIGHT)); then
        desk_click_close_box "$MV_WIZARD"
    else
        # Centred and larger than the screen, its title bar is off it: openbox's Alt+F4
        # asks the active window to close as the close box does.
        desk_poll 5 desk_is_active "$MV_WIZARD" || desk_fail "$name: the wizard does not get the focus"
        desk_key alt+F4
    fi
    desk_wait_exit "$DESK_APP_PID" 5 || desk_die "$name: the close box did not end the program"
    [ "$DESK_STATUS" = 0 ] || desk_fail "$name: status $DESK_STATUS after the close box"
    lines=$(grep -c . "$DESK_APP_LOG")
    if [ "$ignored" = - ]; then
        [ "$lines" = 0 ] || desk_fail "$name: standard error says: $(head -c 300 "$DESK_APP_LOG")"
    else
        [ "$lines" = 1 ] && grep -q "^Morvaline: $ignored is not a usable scale .* and is ignored\.$" "$DESK_APP_LOG" ||
            desk_fail "$name: standard error is not one line saying $ignored is ignored: $(head -c 300 "$DESK_APP_LOG")"
    fi
    desk_log "$name: wizard ${w}x$h, $lines line(s) on standard error"
}

desk_start
# Qt's warning about a missing runtime folder would be a line too.
export XDG_RUNTIME_DIR=$DESK_TMP
for value in -1 0 nan inf 1e308 0.001 1000 abc; do
    sc_case "QT_SCALE_FACTOR=$value" 312x213 QT_SCALE_FACTOR - "QT_SCALE_FACTOR=$value"
done
for value in -1 0 'nan' '1;inf' 'A=2;B=-3' 1e308; do
    sc_case "QT_SCREEN_SCALE_FACTORS=$value" 312x213 QT_SCREEN_SCALE_FACTORS - "QT_SCREEN_SCALE_FACTORS=$value"
done
for value in -96 0 nan 1e308 10 100000; do
    sc_case "Xft.dpi $value" 312x213 Xft.dpi "$value"
done
# A broken one beside a usable one: the usable one holds.
sc_case "QT_SCALE_FACTOR=1.5, Xft.dpi 100000" 468x320 Xft.dpi 100000 QT_SCALE_FACTOR=1.5
sc_case "QT_SCALE_FACTOR=-1, Xft.dpi 144" 468x320 QT_SCALE_FACTOR 144 QT_SCALE_FACTOR=-1
# Usable ones, no line.
sc_case "QT_SCALE_FACTOR=2" 624x426 - - QT_SCALE_FACTOR=2
sc_case "QT_SCREEN_SCALE_FACTORS=1.5" 468x320 - - "QT_SCREEN_SCALE_FACTORS=1.5"
sc_case "Xft.dpi 72" 234x160 - 72
# The edges: the ends of each range serve, silently; just outside them, the one line.
while read -r size ignored xft variable; do
    sc_case "${variable:-Xft.dpi $xft}" "$size" "$ignored" "$xft" ${variable:+"$variable"}
done <<'CASES'
78x53 - - QT_SCALE_FACTOR=0.25
4992x3408 - - QT_SCALE_FACTOR=16
312x213 QT_SCALE_FACTOR - QT_SCALE_FACTOR=0.249
312x213 QT_SCALE_FACTOR - QT_SCALE_FACTOR=16.01
4992x3408 - - QT_SCREEN_SCALE_FACTORS=16
312x213 QT_SCREEN_SCALE_FACTORS - QT_SCREEN_SCALE_FACTORS=16.01
78x53 - 24
4992x3408 - 1536
312x213 Xft.dpi 23.9
312x213 Xft.dpi 1537
CASES
desk_finish scales
