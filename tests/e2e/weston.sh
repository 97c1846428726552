#!/usr/bin/env bash
# The program under weston with XWayland (weston's X11 back end, in a window filling a
# private Xvfb, so that it has a seat). weston's X window manager tells no frame, frames a
# window inside a transparent shadow of its own, puts the frame's top-left where the
# client area was asked to be, and places a window only when it is first mapped. Checked
# on what the compositor shows (its screenshot, on a black desktop where the shadow shows
# nothing): the wizard's frame is centred on the screen within 1 px, a frame round the
# client area; the wizard is the active window and takes Return to its next step.
# Skipped (77) where weston cannot start.
# Usage: weston.sh path/to/morvaline
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../lib/program.sh"
app=${1:?usage: weston.sh path/to/morvaline}
[ -x "$app" ] || desk_die "$app is not an executable"

for tool in weston Xwayland weston-screenshooter; do
    command -v "$tool" >/dev/null || mv_skip "$tool is missing (install weston and xwayland)"
done

desk_start --no-wm
host=$DISPLAY
mkdir -m 700 "$DESK_TMP/run" "$DESK_TMP/shots"
# A black desktop without the panel: the bounding box of what is not black is the frame.
printf '%s\n' '[core]' 'idle-time=0' '[shell]' 'background-image=' 'background-color=0xff000000' \
    'panel-position=none' >"$DESK_TMP/weston.ini"
socket=morvaline-$$
# --debug lets weston-screenshooter take the screen.
DISPLAY=$host XDG_RUNTIME_DIR=$DESK_TMP/run weston --backend=x11-backend.so --use-pixman --xwayland --debug \
    --config="$DESK_TMP/weston.ini" --socket="$socket" --width="$DESK_WIDTH" --height="$DESK_HEIGHT" \
    >"$DESK_TMP/weston.log" 2>&1 &
DESK_PIDS+=($!)
desk_poll 10 grep -q 'xserver listening on display :[0-9]' "$DESK_TMP/weston.log" ||
    mv_skip "weston did not start: $(tail -n 3 "$DESK_TMP/weston.log")"
DISPLAY=:$(sed -n 's/.*xserver listening on display :\([0-9]*\).*/\1/p' "$DESK_TMP/weston.log" | head -n 1)
export DISPLAY
# XWayland and the window manager start with the first X client, as in a session.
desk_poll 10 desk_wm_ready || desk_die "weston's X window manager does not answer on $DISPLAY"
desk_log "weston in $host's window, XWayland on $DISPLAY, ${DESK_WIDTH}x${DESK_HEIGHT}"
# The pointer in the middle of the screen, where the wizard is to be: its cursor is drawn
# within the wizard, not beside the frame; keys typed on the host go to weston's window.
we_window() { DISPLAY=$host xwininfo -root -children 2>/dev/null | grep -q '"Weston Compositor'; }
desk_poll 5 we_window || desk_die "weston shows no window in $host"
DISPLAY=$host xdotool mousemove 1 1 sleep 0.1 mousemove $((DESK_WIDTH / 2)) $((DESK_HEIGHT / 2))

# we_shot FILE: the compositor's picture of the screen.
we_shot() {
    rm -f "$DESK_TMP"/shots/*.png
    (cd "$DESK_TMP/shots" && XDG_RUNTIME_DIR=$DESK_TMP/run WAYLAND_DISPLAY=$socket weston-screenshooter) \
        >/dev/null 2>&1 || return 1
    mv "$DESK_TMP"/shots/*.png "$1" 2>/dev/null
}

# The first map is seen off centre for a moment, that window fading out.
mv_start_centred "$app" we_shot "${WE_KEEP:-}"
read -r fw fh fx fy <<<"$MV_FRAME"
MV_WIZARD=$(desk_find_window Morvaline) || desk_die "the wizard is no longer shown"
read -r _ _ cw ch _ <<<"$(desk_geometry "$MV_WIZARD")"
desk_log "frame on the screen ${fw}x${fh}+${fx}+${fy}, client area ${cw}x${ch}"
((fw > cw && fh > ch)) || desk_fail "what the screen shows, ${fw}x${fh}, is no frame round the ${cw}x${ch} client area"

# The window the wizard now is has the keyboard: Return, typed on weston's seat, shows
# the next step.
mv_frame_takes_return we_shot "$host"
desk_finish weston
