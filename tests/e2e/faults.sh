#!/usr/bin/env bash
# Faults around a run on a real desktop, each with the outcome it checks:
# 1. no window manager: the wizard's client area is centred (there is no frame) and the
#    whole run works, from the first step to the stop double-click;
# 2. the window manager killed after the launch, then restarted: the sprites go on
#    moving and the stop window still ends the program;
# 3. SIGINT, then SIGTERM, after the launch: the program dies of the signal (status
#    128 + N), at once;
# 4. the X server killed after the launch, and at the launch of 50 and 50 on a 24-bit
#    and on a 16-bit screen: the program ends by itself within a second with one line on
#    standard error, an exit status that is no signal, and no core.
# Usage: faults.sh path/to/morvaline [window-manager|endings]: 1 and 2, or 3 and 4; all by
# default.
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../lib/program.sh"
app=${1:?usage: faults.sh path/to/morvaline [window-manager|endings]}
part=${2:-all}
case $part in
window-manager | endings | all) ;;
*) desk_die "no part $part: window-manager, endings or all" ;;
esac
[ -x "$app" ] || desk_die "$app is not an executable"
app=$(cd "$(dirname "$app")" && pwd)/$(basename "$app")

# fa_start NAME: runs the program through a wrapper that puts standard error in its own
# file and lets it dump core. A script's background jobs start with SIGINT ignored; the program gets
# the default action back, as it has when started from a terminal.
fa_start() {
    FA_ERR=$DESK_TMP/stderr-$1
    FA_CWD=$DESK_TMP/cwd-$1
    mkdir -p "$FA_CWD"
    cat >"$DESK_TMP/launch-$1" <<EOF
#!/usr/bin/env bash
ulimit -S -c unlimited 2>/dev/null
cd "$FA_CWD" || exit 99
ulimit -c >core-limit
exec env --default-signal=INT,TERM "$app" 2>"$FA_ERR"
EOF
    chmod +x "$DESK_TMP/launch-$1"
    mv_start "$DESK_TMP/launch-$1"
}

# The sprite windows shown now: "id x y" of each, sorted.
fa_sprites() { desk_override_windows "$DESK_APP_PID" | awk '{ print $1, $2, $3 }' | sort; }
fa_sprite_count() { desk_override_windows "$DESK_APP_PID" | wc -l; }
fa_all_shown() { (($(fa_sprite_count) == $1)); }

# Whether the sprites move: two looks 0.5 s apart differ (loukoums step every 20-30 ms).
fa_sprites_move() {
    local before
    before=$(fa_sprites)
    sleep 0.5
    [ -n "$before" ] && [ "$before" != "$(fa_sprites)" ]
}

# A window manager that answers: the check window it names exists.
fa_wm_running() {
    local id
    id=$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | sed -n 's/.*window id # //p')
    [ -n "$id" ] && xwininfo -id "$id" >/dev/null 2>&1
}

fa_start_openbox() {
    XDG_CONFIG_HOME=$DESK_TMP/config XDG_CACHE_HOME=$DESK_TMP/cache \
        openbox --sm-disable >>"$DESK_TMP/openbox.log" 2>&1 &
    DESK_PIDS+=($!)
    FA_WM_PID=$!
    desk_poll 10 fa_wm_running || desk_die "openbox did not start again: $(tail -n 5 "$DESK_TMP/openbox.log")"
}

# Walks to the launch of 3 penguins and 2 loukoums and waits for them all.
fa_launch() {
    local x y m
    mv_walk Camille 3 2
    mv_yes
    if desk_wm_ready; then
        mv_check_stop
    else # no task bar to look at
        read -r x y _ _ m _ <<<"$(desk_geometry "$MV_STOP")"
        [ "$x $y $m" = "0 0 IsViewable" ] || desk_fail "the stop window is at $x,$y ($m), expected 0,0 shown"
        read -r _ _ _ _ m _ <<<"$(desk_geometry "$MV_WIZARD")"
        [ "$m" = IsUnMapped ] || desk_fail "the wizard is still shown ($m) after \"Oui\""
    fi
    # The last penguin shows after 1.3 s; 5 s leaves room for a loaded machine.
    desk_poll 5 fa_all_shown 5 || desk_die "$(fa_sprite_count) sprite windows shown 5 s after the launch, expected 5"
}

if [ "$part" != endings ]; then
# --- 1. No window manager ------------------------------------------------------------
desk_start --no-wm
fa_start nowm
read -r x y w h _ <<<"$(desk_geometry "$MV_WIZARD")"
[ "$(desk_frame_extents "$MV_WIZARD")" = "0 0 0 0" ] || desk_fail "a frame without a window manager"
# Twice the distance between the client area's centre and the screen's, within 2 (1 px).
dx=$((2 * x + w - DESK_WIDTH)) dy=$((2 * y + h - DESK_HEIGHT))
((dx >= -2 && dx <= 2 && dy >= -2 && dy <= 2)) ||
    desk_fail "client area ${w}x${h}+${x}+${y} is not centred on the ${DESK_WIDTH}x${DESK_HEIGHT} screen"
desk_log "no window manager: client area ${w}x${h}+${x}+${y}"
# The keyboard follows the pointer (PointerRoot) when nothing manages the focus.
desk_pointer_to $((x + w / 2)) $((y + h / 3))
fa_launch
desk_pointer_to $((DESK_WIDTH - 1)) $((DESK_HEIGHT - 1))
desk_poll 3 fa_sprites_move || desk_fail "the sprites do not move without a window manager"
mv_dblclick_stop 27 8
mv_check_ended 3
desk_cleanup

# --- 2. The window manager killed and restarted --------------------------------------
desk_start
FA_WM_PID=${DESK_PIDS[1]}
fa_start wm
fa_launch
desk_pointer_to $((DESK_WIDTH - 1)) $((DESK_HEIGHT - 1))
kill -KILL "$FA_WM_PID"
desk_poll 3 desk_gone "$FA_WM_PID" || desk_die "openbox survives SIGKILL"
desk_log "openbox killed"
sleep 1
desk_alive "$DESK_APP_PID" || desk_die "the program ended with the window manager: $(cat "$FA_ERR")"
desk_poll 3 fa_sprites_move || desk_fail "the sprites stop moving without the window manager"
fa_start_openbox
desk_log "openbox restarted"
sleep 1
desk_alive "$DESK_APP_PID" || desk_die "the program ended when the window manager came back: $(cat "$FA_ERR")"
desk_poll 3 fa_sprites_move || desk_fail "the sprites stop moving after the window manager came back"
(($(fa_sprite_count) == 5)) || desk_fail "$(fa_sprite_count) sprite windows shown, expected 5"
read -r x y _ _ m _ <<<"$(desk_geometry "$MV_STOP")"
[ "$x $y $m" = "0 0 IsViewable" ] || desk_fail "the stop window is at $x,$y ($m), expected 0,0 shown"
mv_dblclick_stop 27 8
mv_check_ended 3
desk_cleanup
fi

if [ "$part" != window-manager ]; then
# --- 3. SIGINT and SIGTERM -----------------------------------------------------------
desk_start
for signal in INT TERM; do
    fa_start "$signal"
    fa_launch
    kill -s "$signal" "$DESK_APP_PID"
    # At once; 3 s leaves room for a loaded CI machine.
    desk_wait_exit "$DESK_APP_PID" 3 || desk_die "the program still runs 3 s after SIG$signal"
    expected=$((128 + $(kill -l "$signal")))
    [ "$DESK_STATUS" = "$expected" ] || desk_fail "SIG$signal: status $DESK_STATUS, expected $expected"
    desk_log "SIG$signal: status $DESK_STATUS"
done

# --- 4. The X server killed ----------------------------------------------------------
# fa_kill_x WHAT: kills the desktop's X server under the running program and checks how
# the program ends; returns 1 when a check failed.
fa_kill_x() {
    local lines_before start new_lines limit cores failures=$DESK_FAILURES
    lines_before=$(wc -l <"$FA_ERR")
    start=$(desk_now_us)
    desk_log "killing the X server ($1); bash reports it Killed"
    kill -KILL "${DESK_PIDS[0]}"
    # Within a second on a quiet machine; 2 s more for a loaded CI machine.
    desk_wait_exit "$DESK_APP_PID" 3 || desk_die "the program still runs 3 s after the X server died ($1)"
    desk_log "the program ended $((($(desk_now_us) - start) / 1000)) ms after the X server, status $DESK_STATUS"
    ((DESK_STATUS > 0 && DESK_STATUS < 128)) ||
        desk_fail "status $DESK_STATUS after the X server died ($1), expected a failure that is no signal"
    new_lines=$(tail -n +$((lines_before + 1)) "$FA_ERR")
    [ "$(grep -c . <<<"$new_lines")" = 1 ] ||
        desk_fail "standard error after the X server died ($1) is not one line: $(printf '%q' "$new_lines")"
    desk_log "standard error: $new_lines"
    limit=$(cat "$FA_CWD/core-limit")
    [ "$limit" != 0 ] || desk_log "note: the core size limit is 0, so only the exit status tells a crash"
    cores=$(find "$FA_CWD" -name 'core*' ! -name core-limit | head -n 1)
    [ -z "$cores" ] || desk_fail "a core was dumped ($1): $cores"
    desk_cleanup
    ((DESK_FAILURES == failures))
}

fa_start xkill
fa_launch
desk_log "core size limit of the program: $(cat "$FA_CWD/core-limit"); kernel core pattern: $(cat /proc/sys/kernel/core_pattern)"
fa_kill_x "sprites running"

# fa_kill_x_at_launch DEPTH: 50 and 50 on a screen of DEPTH bits, the X server killed
# as soon as the stop window shows, while the sprite windows are being created.
fa_kill_x_at_launch() {
    FA_DEPTH=$1
    desk_start
    fa_start "launch-$1"
    mv_walk Camille 50 50
    mv_yes
    fa_kill_x "at the launch, $1-bit screen"
    FA_DEPTH=24
}

# desk_start's X server with the depth FA_DEPTH in place of 24 (exec keeps its pid).
FA_DEPTH=24
Xvfb() {
    local args=() arg
    for arg in "$@"; do
        [[ $arg =~ ^[0-9]+x[0-9]+x24$ ]] && arg=${arg%x24}x$FA_DEPTH
        args+=("$arg")
    done
    exec Xvfb "${args[@]}"
}

fa_kill_x_at_launch 24
# On a 16-bit screen the sprites are Qt widgets, and Xlib may notice the lost display
# before Qt does: still one line.
fa_kill_x_at_launch 16
fi

desk_finish "faults ($part)"
