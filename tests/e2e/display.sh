#!/usr/bin/env bash
# The displays the program runs on, and those it refuses with one sentence on standard
# error, status 1, no core and no window:
# 1. QT_QPA_PLATFORM=wayland set for every program (a Wayland session's way) while an X
#    display is there, as XWayland gives: the program runs on X all the same, and its
#    close box ends it with status 0;
# 2. no X display at all in a Wayland session: the sentence says XWayland is needed;
# 3. DISPLAY naming a display that does not answer;
# 4. a depth-8 (palette) screen: the sentence says a true-colour display is needed, and
#    the program made no window on it.
# Usage: display.sh path/to/morvaline
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../lib/program.sh"
app=${1:?usage: display.sh path/to/morvaline}
[ -x "$app" ] || desk_die "$app is not an executable"

wayland=(QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY=wayland-0 XDG_SESSION_TYPE=wayland)

# di_refused CASE PATTERN ENV...: the program, run with the environment given, ends
# within 10 s with status 1 and one line on standard error that matches PATTERN.
di_refused() {
    local name=$1 pattern=$2 status err=$DESK_TMP/stderr-$1 lines
    shift 2
    (cd "$DESK_TMP" && ulimit -c 0 && exec env "$@" timeout 10 "$app" >/dev/null 2>"$err")
    status=$?
    lines=$(wc -l <"$err")
    desk_log "$name: status $status, standard error: $(head -c 300 "$err")"
    [ "$status" = 1 ] || desk_fail "$name: status $status, expected 1"
    [ "$lines" = 1 ] && grep -q -- "$pattern" "$err" ||
        desk_fail "$name: standard error is not one sentence that says \"$pattern\": $(head -c 300 "$err")"
}

# 1. Wayland asked for, an X display there.
desk_start
desk_launch env "${wayland[@]}" "$app"
if MV_WIZARD=$(desk_wait_window Morvaline 10); then
    desk_poll 5 desk_is_active "$MV_WIZARD" || desk_fail "QT_QPA_PLATFORM=wayland: the wizard has no keyboard focus"
    desk_click_close_box "$MV_WIZARD"
    desk_wait_exit "$DESK_APP_PID" 5 || desk_die "QT_QPA_PLATFORM=wayland: the close box did not end the program"
    [ "$DESK_STATUS" = 0 ] || desk_fail "QT_QPA_PLATFORM=wayland: status $DESK_STATUS after the close box, expected 0"
else
    desk_wait_exit "$DESK_APP_PID" 5
    desk_fail "QT_QPA_PLATFORM=wayland with an X display: no wizard on it (status ${DESK_STATUS:-still running}): $(tail -n 3 "$DESK_APP_LOG")"
fi

# 2. No X display.
di_refused no-display XWayland -u DISPLAY "${wayland[@]}"

# 3. A display that does not answer: the first number from 90 on where no server does.
n=90
while xdpyinfo -display ":$n" >/dev/null 2>&1; do n=$((n + 1)); done
di_refused dead-display XWayland DISPLAY=":$n"
desk_cleanup

# 4. A palette screen.
DESK_DEPTH=8
desk_start --no-wm
xdpyinfo | grep -q 'class: *PseudoColor' || desk_die "Xvfb did not make a depth-8 palette screen"
xev -root -event substructure >"$DESK_TMP/root-events" 2>&1 &
DESK_PIDS+=($!)
sleep 0.3
di_refused depth-8 true-colour
sleep 0.2
if grep -q CreateNotify "$DESK_TMP/root-events"; then
    desk_fail "depth 8: the program made windows before it ended: $(grep -c CreateNotify "$DESK_TMP/root-events")"
fi
desk_cleanup
desk_finish display
