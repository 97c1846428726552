#!/usr/bin/env bash
# The program under sway with XWayland (sway's X11 back end, its output filling a private
# Xvfb, so that it has a seat). sway tells X clients no frame, centres a floating
# window's client area in its workspace whatever place the window asks, and grants no
# later move asked through X; its IPC socket (SWAYSOCK, as in a sway session) tells the
# frame and moves the window. Checked on what the compositor shows (the Xvfb it draws in,
# a black desktop without a bar): the wizard's frame is centred on the screen within 1 px,
# a frame round the client area, and the program reads that frame as the wizard's Left,
# Top, Width and Height; the wizard is the active window and takes Return to its next
# step; after the launch the stop window stands at the screen's top-left corner, placed
# through the socket, and the sprites are drawn where the program put them. The program runs with a probe that prints those four. sway refuses to run as root: as root it runs as nobody. Skipped (77) where
# sway cannot start.
# Usage: sway.sh path/to/morvaline_frame_probe
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../lib/program.sh"
probe=${1:?usage: sway.sh path/to/morvaline_frame_probe}
[ -x "$probe" ] || desk_die "$probe is not an executable"

for tool in sway Xwayland xhost; do
    command -v "$tool" >/dev/null || mv_skip "$tool is missing (install sway, xwayland and x11-xserver-utils)"
done
as=()
if [ "$(id -u)" -eq 0 ]; then
    command -v setpriv >/dev/null || mv_skip "setpriv is missing, and sway does not run as root"
    as=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi

desk_start --no-wm
host=$DISPLAY
# sway's own folder, its runtime and configuration, for the user it runs as.
run=$DESK_TMP/sway
mkdir -m 700 "$run"
if ((${#as[@]})); then
    chmod 711 "$DESK_TMP"
    chown nobody "$run"
fi
# A black desktop without a bar: the bounding box of what is not black is the frame. Its
# first client lets this test's user in to XWayland and tells where XWayland and the IPC
# socket are.
printf '%s\n' 'xwayland enable' 'output * bg #000000 solid_color' \
    "output * resolution ${DESK_WIDTH}x${DESK_HEIGHT}" \
    "exec sh -c 'xhost +si:localuser:$(id -un) >/dev/null; echo \"\$DISPLAY \$SWAYSOCK\" >$run/ready.tmp; mv $run/ready.tmp $run/ready'" \
    >"$run/config"
((${#as[@]})) && chown nobody "$run/config"
DISPLAY=$host XDG_RUNTIME_DIR=$run HOME=$run XDG_CONFIG_HOME=$run WLR_BACKENDS=x11 WLR_RENDERER=pixman \
    WLR_LIBINPUT_NO_DEVICES=1 "${as[@]}" sway -c "$run/config" >"$DESK_TMP/sway.log" 2>&1 &
DESK_PIDS+=($!)
desk_poll 10 test -s "$run/ready" || mv_skip "sway did not start: $(tail -n 3 "$DESK_TMP/sway.log")"
read -r DISPLAY SWAYSOCK <"$run/ready"
export DISPLAY SWAYSOCK
desk_poll 5 desk_wm_ready || desk_die "sway's X window manager does not answer on $DISPLAY"
desk_log "sway in $host's window, XWayland on $DISPLAY, ${DESK_WIDTH}x${DESK_HEIGHT}"
# The pointer in the middle of the screen, where the wizard is to be: sway's focus follows
# it, and its cursor is drawn within the wizard, not beside the frame; keys typed on the
# host go to sway's window.
DISPLAY=$host xdotool mousemove 1 1 sleep 0.1 mousemove $((DESK_WIDTH / 2)) $((DESK_HEIGHT / 2))

sw_shot() { DISPLAY=$host desk_shot "$1"; }

mv_start_centred "$probe" sw_shot "${SW_KEEP:-}"
read -r fw fh fx fy <<<"$MV_FRAME"
read -r cx cy cw ch _ <<<"$(desk_geometry "$MV_WIZARD")"
desk_log "frame on the screen ${fw}x${fh}+${fx}+${fy}, client area ${cw}x${ch}+${cx}+${cy}"
((fw > cw && fh > ch && cx > fx && cy > fy && cx + cw < fx + fw && cy + ch < fy + fh)) ||
    desk_fail "what the screen shows, ${fw}x${fh}+${fx}+${fy}, is no frame round the client area ${cw}x${ch}+${cx}+${cy}"
# The probe's latest line, "left top width height" in pixels: the frame, the place within
# half a pixel (the program keeps fractions).
sw_read() { grep -E '^-?[0-9.]+ -?[0-9.]+ [0-9.]+ [0-9.]+$' "$DESK_APP_LOG" | tail -n 1; }
sw_agree() {
    awk -v fx="$fx" -v fy="$fy" -v fw="$fw" -v fh="$fh" -v l="$(sw_read)" 'BEGIN {
        if (split(l, v, " ") != 4) exit 1; d = 0.51
        exit !(v[1] - fx <= d && fx - v[1] <= d && v[2] - fy <= d && fy - v[2] <= d && v[3] == fw && v[4] == fh) }'
}
desk_poll 2 sw_agree || desk_fail "the program reads the wizard at $(sw_read) (left top width height), not the frame on the screen"

# The wizard has the keyboard: Return, typed on sway's seat, shows the next step.
mv_frame_takes_return sw_shot "$host"

# On to the launch, each key once the message area shows the step before (the probe's
# "text: " lines).
sw_texts() { grep -c '^text: ' "$DESK_APP_LOG"; }
sw_texts_past() { (($(sw_texts) > $1)); }
DISPLAY=$host desk_type Ana
for step in penguins loukoums summary; do
    seen=$(sw_texts)
    DISPLAY=$host desk_key Return
    desk_poll 5 sw_texts_past "$seen" || desk_die "the wizard does not show the $step step"
done
DISPLAY=$host desk_key Return
MV_STOP=$(desk_wait_window "Stop !" 5) || desk_die "no window titled \"Stop !\" within 5 s of \"Oui\""

# The stop window at the screen's top-left corner, as X and the compositor show it (sway
# makes it at least 75 x 50).
sw_stop_cornered() { [ "$(desk_geometry "$MV_STOP" | cut -d' ' -f1,2,5)" = "0 0 IsViewable" ]; }
desk_poll 3 sw_stop_cornered || desk_fail "the stop window is at $(desk_geometry "$MV_STOP"), expected 0,0"
read -r _ _ sw sh _ <<<"$(desk_geometry "$MV_STOP")"
# sw_shown X Y W H: what the screen shows there is a window, none of it the black desktop.
sw_shown() {
    [ "$(convert "$DESK_TMP/screen.png" -crop "$3x$4+$1+$2" +repage -fill white +opaque black \
        -format '%[fx:mean]' info:)" = 1 ]
}
sw_shot "$DESK_TMP/screen.png"
sw_shown 0 0 "$sw" "$sh" || desk_fail "the screen shows no ${sw}x${sh} window at its top-left corner"

# The sprites where the program put them: each one that stood still while the screen was
# taken, wholly on it, is drawn at its place on the X server.
sw_sprites_shown() {
    local id x y w h checked=0
    desk_override_windows "$DESK_APP_PID" | sort >"$DESK_TMP/sprites-1"
    sw_shot "$DESK_TMP/screen.png"
    desk_override_windows "$DESK_APP_PID" | sort >"$DESK_TMP/sprites-2"
    while read -r id x y w h; do
        ((x >= 0 && y >= 0 && x + w <= DESK_WIDTH && y + h <= DESK_HEIGHT)) || continue
        sw_shown "$x" "$y" "$w" "$h" || { desk_log "sprite $id at ${w}x${h}+${x}+${y} is not on the screen"; return 1; }
        checked=$((checked + 1))
    done < <(comm -12 "$DESK_TMP/sprites-1" "$DESK_TMP/sprites-2")
    desk_log "$checked sprites drawn where the X server has them"
    ((checked >= 3))
}
sw_sprites_up() { (($(desk_override_windows "$DESK_APP_PID" | wc -l) == 15)); }
desk_poll 5 sw_sprites_up || desk_fail "$(desk_override_windows "$DESK_APP_PID" | wc -l) sprites shown, expected 15"
desk_poll 5 sw_sprites_shown || desk_fail "the sprites are not drawn where the program put them"
desk_alive "$DESK_APP_PID" || desk_die "the program ended: $(tail -n 3 "$DESK_APP_LOG")"
desk_finish sway
