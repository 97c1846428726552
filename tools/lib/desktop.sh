#!/usr/bin/env bash
# A private X desktop (Xvfb 1280x1024x24, openbox unless told otherwise) and helpers to
# drive and inspect windows on it with xdotool, xwininfo, xprop and ImageMagick.
#
# As a library:  source tools/lib/desktop.sh; desk_start [--no-wm | --wm NAME]; ...
#                (cleans up on exit). Set DESK_WIDTH, DESK_HEIGHT, DESK_DEPTH (the
#                screen) and DESK_DPI (Xft.dpi, as a desktop's scaling sets it) before
#                desk_start.
# As a driver:   tools/lib/desktop.sh [--no-wm | --wm NAME] [command [args...]]
#                runs the command (or an interactive shell) with DISPLAY set to it.
# Window managers: openbox (the default), mutter, metacity, fluxbox, i3, awesome.
#
# Needs (Debian): xvfb openbox xdotool x11-utils x11-xserver-utils imagemagick, and
# mutter, metacity, fluxbox, i3-wm or awesome for those, xserver-xephyr for Xephyr.
# Window ids are printed in decimal.

DESK_WIDTH=1280
DESK_HEIGHT=1024
DESK_DEPTH=24
DESK_DPI=
DESK_XVFB_ARGS=() # more arguments for Xvfb, after the defaults: another screen, say, or -listen tcp
DESK_SERVER=xvfb  # or xephyr: the desktop in Xephyr on the Xvfb, whose size xrandr -s changes
DESK_WM=       # the window manager running, empty for none
DESK_TMP=
DESK_PIDS=()   # every process started here, ended in reverse order on exit
DESK_APP_PID=
DESK_APP_LOG=
DESK_STATUS=

DESK_FAILURES=0

# A failed check after which nothing more can be checked.
desk_die() {
    echo "FAIL: $*" >&2
    exit 1
}

# A failed check after which the others still make sense: the script goes on and
# desk_finish fails it.
desk_fail() {
    echo "FAIL: $*" >&2
    DESK_FAILURES=$((DESK_FAILURES + 1))
}

desk_finish() {
    ((DESK_FAILURES == 0)) || desk_die "$1: $DESK_FAILURES failed checks"
    echo "PASS: $1"
}

desk_log() {
    echo "[$(date +%T.%3N)] $*" >&2
}

desk_cleanup() {
    local i pid
    # A Wine of the test goes first, while its display is still there.
    if declare -F wine_stop >/dev/null; then
        wine_stop
    fi
    for ((i = ${#DESK_PIDS[@]} - 1; i >= 0; i--)); do
        kill "${DESK_PIDS[i]}" 2>/dev/null
    done
    for pid in "${DESK_PIDS[@]}"; do
        desk_poll 1 desk_gone "$pid" || kill -9 "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    done
    DESK_PIDS=()
    [ -n "$DESK_TMP" ] && rm -rf "$DESK_TMP"
    DESK_TMP=
}

desk_now_us() { echo "${EPOCHREALTIME/[.,]/}"; }
desk_alive() { kill -0 "$1" 2>/dev/null; }
desk_gone() { ! kill -0 "$1" 2>/dev/null; }

# Runs a command every 50 ms until it succeeds or TIMEOUT seconds (fractions allowed)
# have passed.
desk_poll() {
    local timeout=$1 deadline
    shift
    deadline=$(($(desk_now_us) + $(awk -v t="$timeout" 'BEGIN { printf "%d", t * 1000000 }')))
    while :; do
        "$@" && return 0
        (($(desk_now_us) >= deadline)) && return 1
        sleep 0.05
    done
}

desk_start() {
    local wm=openbox tool
    case ${1:-} in
    --no-wm) wm= ;;
    --wm) wm=${2:?desk_start --wm NAME} ;;
    esac
    for tool in Xvfb xdpyinfo xdotool xwininfo xprop xrdb import convert compare; do
        command -v "$tool" >/dev/null ||
            desk_die "$tool is missing (install xvfb openbox xdotool x11-utils x11-xserver-utils imagemagick)"
    done
    if [ -n "$wm" ]; then
        command -v "$wm" >/dev/null || desk_die "$wm is missing"
    fi

    DESK_TMP=$(mktemp -d "${TMPDIR:-/tmp}/desktop.XXXXXX")
    trap desk_cleanup EXIT
    trap 'exit 130' INT
    trap 'exit 143' TERM

    # -displayfd: the server takes the first free display number itself, so parallel
    # desktops never race for one.
    Xvfb -displayfd 3 -screen 0 "${DESK_WIDTH}x${DESK_HEIGHT}x${DESK_DEPTH}" -nolisten tcp -noreset "${DESK_XVFB_ARGS[@]}" \
        3>"$DESK_TMP/display" >"$DESK_TMP/xvfb.log" 2>&1 &
    DESK_PIDS+=($!)
    desk_poll 10 grep -q '[0-9]' "$DESK_TMP/display" ||
        desk_die "Xvfb did not start: $(tail -n 5 "$DESK_TMP/xvfb.log")"
    DISPLAY=:$(tr -dc 0-9 <"$DESK_TMP/display")
    export DISPLAY
    if [ "$DESK_SERVER" = xephyr ]; then
        # Xvfb cannot change its screen's size; Xephyr, in a window on it, can (xrandr -s).
        command -v Xephyr >/dev/null || desk_die "Xephyr is missing (install xserver-xephyr)"
        desk_poll 10 desk_display_answers || desk_die "display $DISPLAY does not answer"
        Xephyr -displayfd 3 -screen "${DESK_WIDTH}x${DESK_HEIGHT}x${DESK_DEPTH}" -resizeable -nolisten tcp -noreset \
            3>"$DESK_TMP/nested" >"$DESK_TMP/xephyr.log" 2>&1 &
        DESK_PIDS+=($!)
        desk_poll 10 grep -q '[0-9]' "$DESK_TMP/nested" ||
            desk_die "Xephyr did not start: $(tail -n 5 "$DESK_TMP/xephyr.log")"
        DISPLAY=:$(tr -dc 0-9 <"$DESK_TMP/nested")
    fi
    # Qt would choose Wayland if it saw one; this desktop is X only.
    unset WAYLAND_DISPLAY
    export QT_QPA_PLATFORM=xcb
    desk_poll 10 desk_display_answers || desk_die "display $DISPLAY does not answer"
    if [ -n "$DESK_DPI" ]; then
        echo "Xft.dpi: $DESK_DPI" | xrdb -merge || desk_die "xrdb cannot set Xft.dpi"
    fi

    DESK_WM=$wm
    if [ -n "$wm" ]; then
        # A config home of its own, so the system's configuration applies and not the user's.
        mkdir -p "$DESK_TMP/config" "$DESK_TMP/cache"
        case $wm in
        openbox) set -- openbox --sm-disable ;;
        mutter) set -- mutter --x11 --replace --sm-disable ;;
        metacity) set -- metacity --replace --sm-disable --no-composite ;;
        fluxbox)
            # Its own settings file, so that the user's ~/.fluxbox is not read or written.
            : >"$DESK_TMP/fluxbox.init"
            set -- fluxbox -rc "$DESK_TMP/fluxbox.init"
            ;;
        awesome) set -- awesome --no-argb ;;
        i3)
            # The least that i3 runs on without its first-run wizard: no bar, no keys.
            printf '%s\n' '# private desktop' 'font pango:monospace 8' >"$DESK_TMP/i3.config"
            set -- i3 -c "$DESK_TMP/i3.config"
            ;;
        *) desk_die "no way to start the window manager $wm" ;;
        esac
        XDG_CONFIG_HOME=$DESK_TMP/config XDG_CACHE_HOME=$DESK_TMP/cache XDG_RUNTIME_DIR=$DESK_TMP \
            "$@" >"$DESK_TMP/$wm.log" 2>&1 &
        DESK_PIDS+=($!)
        desk_poll 10 desk_wm_ready || desk_die "$wm did not start: $(tail -n 5 "$DESK_TMP/$wm.log")"
    fi
    desk_log "desktop on $DISPLAY, ${DESK_WIDTH}x${DESK_HEIGHT}${DESK_DPI:+ at $DESK_DPI dpi} (${wm:-no window manager})"
}

desk_display_answers() { xdpyinfo >/dev/null 2>&1; }
desk_wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }

# Whether window ID has the keyboard focus, as the window manager tells it.
desk_is_active() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$(($1))" ]; }

# Starts a program on the desktop in the background; its pid goes to DESK_APP_PID and
# the file that gets its output to DESK_APP_LOG.
desk_launch() {
    DESK_APP_LOG=$DESK_TMP/app-${#DESK_PIDS[@]}.log
    "$@" >"$DESK_APP_LOG" 2>&1 &
    DESK_APP_PID=$!
    DESK_PIDS+=("$DESK_APP_PID")
}

# Waits up to TIMEOUT seconds for process PID, started here, to end and puts its exit
# status in DESK_STATUS. Fails on timeout. Call it directly, not in $(...): only this
# shell can collect the status of its own child.
desk_wait_exit() {
    local pid=$1 timeout=$2 i
    DESK_STATUS=
    desk_poll "$timeout" desk_gone "$pid" || return 1
    wait "$pid"
    DESK_STATUS=$?
    for i in "${!DESK_PIDS[@]}"; do
        [ "${DESK_PIDS[i]}" = "$pid" ] && unset 'DESK_PIDS[i]'
    done
    DESK_PIDS=("${DESK_PIDS[@]}")
    return 0
}

# Prints the id of the first viewable window titled exactly NAME.
desk_find_window() {
    local re
    re="^$(printf '%s' "$1" | sed 's/[][\.*^$(){}+?|]/\\&/g')\$"
    xdotool search --onlyvisible --name "$re" 2>/dev/null | head -n 1 | grep .
}

# Like desk_find_window, waiting up to TIMEOUT seconds (default 10) for the window: the
# id it found, not a second look, which a window that is viewable only for a moment fails.
desk_wait_window() {
    local found=
    desk_poll "${2:-10}" _desk_window_found "$1" && echo "$found"
}
_desk_window_found() { found=$(desk_find_window "$1"); }

# "x y width height map-state override-redirect" of a window's client area, with x and y
# relative to the screen; map-state is IsViewable, IsUnviewable or IsUnMapped.
desk_geometry() {
    xwininfo -id "$1" 2>/dev/null | awk '
        /Absolute upper-left X:/ { x = $NF } /Absolute upper-left Y:/ { y = $NF }
        /^ *Width:/ { w = $NF } /^ *Height:/ { h = $NF }
        /Map State:/ { m = $NF } /Override Redirect State:/ { o = $NF }
        END { if (w == "") exit 1; print x, y, w, h, m, o }'
}

# "left right top bottom" of the window manager's frame (0 0 0 0 without one).
desk_frame_extents() {
    local v
    v=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= *//p' | tr -d ,)
    echo "${v:-0 0 0 0}"
}

# "x y width height" of the window's frame: its client area and the extents around it.
desk_frame_geometry() {
    local x y w h l r t b
    read -r x y w h _ <<<"$(desk_geometry "$1")"
    read -r l r t b <<<"$(desk_frame_extents "$1")"
    echo $((x - l)) $((y - t)) $((w + l + r)) $((h + t + b))
}

# The task bar's view: one line per window of the root's _NET_CLIENT_LIST,
# "id taskbar|skip-taskbar title".
desk_client_list() {
    local id state title
    for id in $(xprop -root _NET_CLIENT_LIST 2>/dev/null | sed -n 's/.*# //p' | tr -d ,); do
        state=taskbar
        xprop -id "$id" _NET_WM_STATE 2>/dev/null | grep -q _NET_WM_STATE_SKIP_TASKBAR && state=skip-taskbar
        title=$(xprop -id "$id" -notype _NET_WM_NAME 2>/dev/null | sed -n 's/^_NET_WM_NAME = "\(.*\)"$/\1/p')
        printf '%d %s %s\n' "$id" "$state" "$title"
    done
}

# Every top-level window whose _NET_WM_PID is PID, mapped or not, managed or not
# (Qt puts the pid on each): "id x y width height map-state override-redirect".
desk_process_windows() {
    local id
    for id in $(xdotool search --pid "$1" 2>/dev/null); do
        echo "$id" "$(desk_geometry "$id")"
    done
}

# The mapped override-redirect windows of process PID: "id x y width height".
desk_override_windows() {
    desk_process_windows "$1" | awk '$6 == "IsViewable" && $7 == "yes" { print $1, $2, $3, $4, $5 }'
}

# Moves the pointer to X Y and prints the id of the top-level window there: a sprite
# itself, the window manager's frame for a managed window, the root for none.
desk_window_at() {
    xdotool mousemove "$1" "$2" getmouselocation --shell 2>/dev/null | sed -n 's/^WINDOW=//p'
}

# The child of the root that holds window ID: its frame when it is managed, itself else.
desk_toplevel() {
    local id=$(($1)) parent root
    while read -r root parent <<<"$(xwininfo -children -id "$id" 2>/dev/null |
        awk '/Root window id:/ { r = $4 } /Parent window id:/ { p = $4 } END { print r, p }')" &&
        [ -n "$parent" ] && ((parent != root)); do
        id=$((parent))
    done
    echo "$id"
}

# Screenshot of the screen, or of its part "WxH+X+Y", into FILE.
desk_shot() {
    if [ -n "${2:-}" ]; then
        import -window root -crop "$2" +repage "$1"
    else
        import -window root "$1"
    fi
}

# Screenshot of a window's frame (its client area when it has none) and MARGIN pixels
# around it, within the screen.
desk_shot_window() {
    local id=$1 file=$2 margin=${3:-0} x y w h
    read -r x y w h <<<"$(desk_frame_geometry "$id")"
    x=$((x - margin)) y=$((y - margin)) w=$((w + 2 * margin)) h=$((h + 2 * margin))
    ((x < 0)) && { w=$((w + x)); x=0; }
    ((y < 0)) && { h=$((h + y)); y=0; }
    ((x + w > DESK_WIDTH)) && w=$((DESK_WIDTH - x))
    ((y + h > DESK_HEIGHT)) && h=$((DESK_HEIGHT - y))
    desk_shot "$file" "${w}x${h}+${x}+${y}"
}

# Number of pixels that differ between two pictures of the same size.
desk_pixels_differ() {
    compare -metric AE "$1" "$2" null: 2>&1 | awk '{ printf "%d\n", $1 }'
}

# Waits up to TIMEOUT seconds (default 5) until window ID looks different from the
# picture REF, by more than MIN pixels (default 30: a blinking text cursor changes 14,
# one digit typed over another about 50), then until it holds still; the last
# screenshot is left in FILE.
desk_wait_change() {
    local id=$1 ref=$2 file=$3 timeout=${4:-5} min=${5:-30}
    desk_poll "$timeout" _desk_differs "$id" "$ref" "$file" "$min" || return 1
    cp "$file" "$file.prev"
    desk_poll "$timeout" _desk_still "$id" "$file" "$min"
    rm -f "$file.prev"
}

_desk_differs() {
    desk_shot_window "$1" "$3" "${DESK_SHOT_MARGIN:-0}" && (($(desk_pixels_differ "$2" "$3") > $4))
}

_desk_still() {
    sleep 0.1
    desk_shot_window "$1" "$2" "${DESK_SHOT_MARGIN:-0}" || return 1
    (($(desk_pixels_differ "$2.prev" "$2") <= $3)) && return 0
    cp "$2" "$2.prev"
    return 1
}

desk_type() { xdotool type --delay 60 -- "$1"; }
desk_key() { xdotool key --delay 60 "$@"; }
desk_click() { xdotool mousemove "$1" "$2" click 1; }
desk_dblclick() { xdotool mousemove "$1" "$2" click --repeat 2 --delay 80 1; }
desk_pointer_to() { xdotool mousemove "$1" "$2"; }

# Clicks the close button of a framed window. Openbox's default title layout (NLIMC)
# puts it at the right end of the title bar, a square as tall as the bar.
desk_click_close_box() {
    local x y w h t
    read -r x y w h <<<"$(desk_frame_geometry "$1")"
    read -r _ _ t _ <<<"$(desk_frame_extents "$1")"
    ((t > 0)) || desk_die "window $1 has no title bar"
    desk_click $((x + w - t / 2 - 2)) $((y + t / 2))
}

# Run as a program: a desktop for the given command, or for an interactive shell.
if [ "${BASH_SOURCE[0]}" = "$0" ]; then
    set -u
    opt=()
    case ${1:-} in
    --no-wm) opt=(--no-wm); shift ;;
    --wm) opt=(--wm "${2:?--wm NAME}"); shift 2 ;;
    esac
    desk_start "${opt[@]}"
    if (($#)); then
        "$@"
    else
        echo "DISPLAY=$DISPLAY; leave the shell to stop the desktop" >&2
        "${SHELL:-bash}" -i
    fi
fi
