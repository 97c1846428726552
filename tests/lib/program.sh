# shellcheck shell=bash
# Shared by the desktop tests and tools/tour.sh: start the program on a private desktop
# and walk its wizard with the keyboard, waiting at each step until the window shows it.
# The program is the Linux one or the Windows one (a .exe), run under a private Wine
# booted on the desktop at its first launch (tools/lib/wine.sh), at MV_DPI (default 96).
source "$(dirname "${BASH_SOURCE[0]}")/../../tools/lib/desktop.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../../tools/lib/wine.sh"

MV_WIZARD=      # the wizard's window id
MV_STOP=        # the stop window's id, once shown
MV_SHOTS=       # when set, a directory that gets a screenshot of each step
MV_LAST=        # the latest screenshot of the wizard
MV_STEPS=0      # screenshots taken so far
MV_LABEL=       # the stop label's words on the screen, as last looked at
DESK_SHOT_MARGIN=8

# mv_skip WHY: the test cannot run on this machine (a tool missing, a desktop that does
# not start): says why and ends with 77, which ctest counts as skipped.
mv_skip() {
    echo "SKIP: $*" >&2
    exit 77
}

# mv_launch APP: starts the program on the desktop (desk_launch); a .exe under Wine,
# whose loader becomes the program's process: the pid and the exit status are its own.
mv_launch() {
    case $1 in
    *.exe)
        if [ -z "$WINE_TMP" ]; then
            wine_start --dpi "${MV_DPI:-96}" || desk_die "cannot start Wine"
            desk_log "Wine prefix booted"
        fi
        desk_launch wine "$1"
        ;;
    *) desk_launch "$1" ;;
    esac
}

# mv_start APP: launches the program and waits for its wizard.
mv_start() {
    [ -x "$1" ] || desk_die "$1 is not an executable"
    mv_launch "$1"
    MV_WIZARD=$(desk_wait_window Morvaline 10) ||
        desk_die "no window titled Morvaline within 10 s; the program $(desk_alive "$DESK_APP_PID" && echo runs || echo ended), its output: $(tail -n 5 "$DESK_APP_LOG")"
    # Keys typed before the window manager hands it the focus would be lost.
    if desk_wm_ready; then
        desk_poll 5 desk_is_active "$MV_WIZARD" || desk_die "the wizard does not get the keyboard focus"
    fi
    MV_LAST=$DESK_TMP/wizard-0.png
    desk_poll 5 desk_shot_window "$MV_WIZARD" "$MV_LAST" "$DESK_SHOT_MARGIN" ||
        desk_die "no screenshot of the wizard"
    mv_keep 1-welcome
}

mv_keep() {
    [ -n "$MV_SHOTS" ] && cp "$MV_LAST" "$MV_SHOTS/$1.png"
    return 0
}

# mv_step SHOT COMMAND...: runs the command, waits until the wizard shows something new
# and keeps the picture as SHOT.
mv_step() {
    local shot=$1 file
    shift
    "$@"
    file=$DESK_TMP/wizard-$((++MV_STEPS)).png
    desk_wait_change "$MV_WIZARD" "$MV_LAST" "$file" 5 ||
        desk_die "the wizard did not change after: $* ($shot)"
    MV_LAST=$file
    mv_keep "$shot"
}

mv_overtype() {
    desk_key ctrl+a
    desk_type "$1"
}

# mv_walk NAME [PENGUINS LOUKOUMS]: from the welcome text to the summary. A count is
# typed over the proposed one (10, 5); without it, or equal to it, Return accepts that.
mv_walk() {
    mv_step 2-name desk_key Return
    mv_step 2-name desk_type "$1"
    mv_step 3-penguins desk_key Return
    [ "${2:-10}" != 10 ] && mv_step 3-penguins mv_overtype "$2"
    mv_step 4-loukoums desk_key Return
    [ "${3:-5}" != 5 ] && mv_step 4-loukoums mv_overtype "$3"
    mv_step 5-summary desk_key Return
    desk_alive "$DESK_APP_PID" || desk_die "the program ended during the walk"
}

# mv_yes: Return on the summary ("Oui"); waits for the stop window.
mv_yes() {
    desk_key Return
    MV_STOP=$(desk_wait_window "Stop !" 5) || desk_die "no window titled \"Stop !\" within 5 s of \"Oui\""
}

# mv_check_stop: the stop window at the top-left corner, 55x17, listed in the task bar,
# its label whole.
mv_check_stop() {
    local x y w h m
    read -r x y w h m _ <<<"$(desk_geometry "$MV_STOP")"
    [ "$w $h $m" = "55 17 IsViewable" ] || desk_die "stop window is ${w}x${h} ($m), expected 55x17 mapped"
    [ "$x $y" = "0 0" ] || desk_fail "stop window is at $x,$y, expected 0,0"
    desk_client_list | grep -qx "$MV_STOP taskbar Stop !" ||
        desk_fail "stop window is not in the task bar list: $(desk_client_list | tr '\n' ';')"
    read -r _ _ _ _ m _ <<<"$(desk_geometry "$MV_WIZARD")"
    [ "$m" = IsUnMapped ] || desk_fail "the wizard is still shown ($m) after \"Oui\""
    mv_check_stop_label
}

# mv_close_stop: closes the stop window as a task bar's "Close" does, by the window
# manager's close request (openbox's Alt+F4 sends WM_DELETE_WINDOW to the active window),
# and waits until it is no longer shown.
mv_close_stop() {
    desk_is_active "$MV_STOP" || xdotool windowactivate "$MV_STOP" 2>/dev/null
    desk_poll 3 desk_is_active "$MV_STOP" || desk_die "the stop window does not get the focus"
    desk_key alt+F4
    mv_stop_hidden() { [ "$(desk_geometry "$MV_STOP" | awk '{ print $5 }')" != IsViewable ]; }
    desk_poll 3 mv_stop_hidden || desk_die "the stop window is still shown 3 s after the close request"
}

# mv_stop_label_whole: the stop window shows its whole label, "Arrêter ça !": on the
# screen, its dark columns make three words apart by blanks of 3 px or more, the last
# one (the "!") ending before the window's right edge; a clipped label has two.
mv_stop_label_whole() {
    local x y w h
    read -r x y w h _ <<<"$(desk_geometry "$MV_STOP")"
    desk_shot "$DESK_TMP/stop-label.png" "${w}x${h}+${x}+${y}" || return 1
    MV_LABEL=$(convert "$DESK_TMP/stop-label.png" -colorspace gray -threshold 60% -negate -depth 8 txt:- |
        awk -F'[,: ]+' -v w="$w" 'NR > 1 && /#FFFFFF/ { ink[$1] = 1 }
            END {
                n = 0; blank = w
                for (x = 0; x < w; x++)
                    if (ink[x]) { if (blank >= 3) start[++n] = x; end[n] = x; blank = 0 } else blank++
                printf "%d words:", n; for (i = 1; i <= n; i++) printf " %d-%d", start[i], end[i]
                printf " in %d px\n", w
                exit !(n == 3 && end[n] < w - 1) }')
}

# mv_check_stop_label: as mv_stop_label_whole, for up to 5 s, a sprite may pass over it.
mv_check_stop_label() {
    MV_LABEL=
    if desk_poll 5 mv_stop_label_whole; then
        desk_log "stop label: $MV_LABEL"
    else
        desk_fail "the stop window's label is not shown whole: $MV_LABEL"
    fi
}

# mv_dblclick_stop DX DY: double-clicks the stop window at DX DY from its top-left
# corner, once nothing covers that point (a sprite passing over it is on top).
mv_dblclick_stop() {
    local x y top
    read -r x y _ <<<"$(desk_geometry "$MV_STOP")"
    x=$((x + $1)) y=$((y + $2))
    top=$(desk_toplevel "$MV_STOP")
    desk_poll 5 mv_on_top "$x" "$y" "$top" || desk_die "the stop window stays covered at $x,$y"
    desk_dblclick "$x" "$y"
}

# Some window managers' pointer look-up gives the frame, others the client (i3).
mv_on_top() {
    local at
    at=$(desk_window_at "$1" "$2")
    [ "$at" = "$3" ] || [ "$at" = "$((MV_STOP))" ]
}

# mv_check_ended TIMEOUT: the program ends with status 0 within TIMEOUT seconds and
# leaves no window behind.
mv_check_ended() {
    local pid=$DESK_APP_PID left start
    start=$(desk_now_us)
    desk_wait_exit "$pid" "$1" || desk_die "the program still runs $1 s after the double-click"
    desk_log "the program ended $((($(desk_now_us) - start) / 1000)) ms after the double-click"
    [ "$DESK_STATUS" = 0 ] || desk_die "the program ended with status $DESK_STATUS: $(tail -n 5 "$DESK_APP_LOG")"
    left=$(desk_process_windows "$pid")
    [ -z "$left" ] || desk_die "windows of the program remain: $left"
    desk_client_list | grep -q 'Stop !' && desk_die "the stop window is still listed"
    return 0
}

# mv_watch_maps: from now on, every window that the root's children create, place and
# map, as the X server reports them (xev), for mv_geometry_at.
mv_watch_maps() {
    stdbuf -oL xev -root -event substructure >"$DESK_TMP/xev.log" 2>&1 &
    DESK_PIDS+=($!)
    sleep 0.3 # listening before the program starts
}

# mv_geometry_at created|mapped ID: "x y width height" of window ID (decimal) when it was
# created, or when it was first mapped (its latest creation or configuration before).
mv_geometry_at() {
    awk -v when="$1" -v id="$(printf '0x%x' "$2")" '
        /^[A-Za-z]+ event,/ { kind = $1; line = 0; next }
        { line++ }
        line == 1 && kind ~ /^(CreateNotify|ConfigureNotify|MapNotify)$/ && match($0, /window 0x[0-9a-f]+/) {
            if (substr($0, RSTART + 7, RLENGTH - 7) != id) next
            if (kind == "MapNotify") { if (g != "") print g; exit }
            if (match($0, /\(-?[0-9]+,-?[0-9]+\), width [0-9]+, height [0-9]+/)) {
                g = substr($0, RSTART, RLENGTH); gsub(/[(),]|width|height/, " ", g); $0 = g; g = $1 " " $2 " " $3 " " $4
                if (when == "created") { print g; exit }
            }
        }' "$DESK_TMP/xev.log"
}

# What a compositor that draws the desktop black shows (weston, sway): the bounding box of
# what is not black is the wizard's frame.
# mv_frame_centred SHOT: the screen's picture, taken by SHOT FILE; the frame, "width height
# x y" in MV_FRAME, centred on the screen within 1 px.
MV_FRAME=
mv_frame_centred() {
    local w h x y
    "$1" "$DESK_TMP/screen.png" || return 1
    read -r w h x y <<<"$(convert "$DESK_TMP/screen.png" -format '%@' info: | tr 'x+' '  ')"
    [ -n "$y" ] || return 1
    MV_FRAME="$w $h $x $y"
    ((2 * x + w - DESK_WIDTH >= -2 && 2 * x + w - DESK_WIDTH <= 2 && 2 * y + h - DESK_HEIGHT >= -2 &&
        2 * y + h - DESK_HEIGHT <= 2))
}

# mv_start_centred APP SHOT [KEEP]: launches the program, waits for the wizard and checks
# that within 5 s its frame is centred (mv_frame_centred SHOT); the picture is copied to
# KEEP when it is named.
mv_start_centred() {
    desk_launch "$1"
    MV_WIZARD=$(desk_poll 10 desk_find_window Morvaline) || desk_die "no window titled Morvaline within 10 s"
    desk_poll 5 mv_frame_centred "$2" ||
        desk_fail "the frame on the screen (width height x y) $MV_FRAME is not centred on ${DESK_WIDTH}x${DESK_HEIGHT}"
    [ -z "${3:-}" ] || cp "$DESK_TMP/screen.png" "$3"
}

# mv_frame_takes_return SHOT HOST: the wizard, in MV_FRAME on the latest picture, is the
# active window, and Return typed on HOST (the display whose keys the compositor's seat
# takes) shows its next step there.
mv_frame_takes_return() {
    desk_poll 3 desk_is_active "$MV_WIZARD" || desk_fail "the wizard is not the active window"
    _mv_frame_crop "$DESK_TMP/step-1.png"
    DISPLAY=$2 desk_key Return
    desk_poll 5 _mv_frame_changed "$1" || desk_fail "the wizard does not take Return"
    desk_alive "$DESK_APP_PID" || desk_die "the program ended: $(tail -n 3 "$DESK_APP_LOG")"
}
_mv_frame_crop() {
    local w h x y
    read -r w h x y <<<"$MV_FRAME"
    convert "$DESK_TMP/screen.png" -crop "${w}x${h}+${x}+${y}" +repage "$1"
}
_mv_frame_changed() {
    "$1" "$DESK_TMP/screen.png" && _mv_frame_crop "$DESK_TMP/step-2.png" &&
        (($(desk_pixels_differ "$DESK_TMP/step-1.png" "$DESK_TMP/step-2.png") > 30))
}
