#!/usr/bin/env bash
# The screen shrinks while the sprites run (xrandr, from 1280x1024 to 800x600, as a user
# changes the resolution): from 0.2 s after the change on, every move of a sprite, a
# penguin's jump or a loukoum's step or wrap, lands on the new screen: its window within
# one window's size of the screen's edges, as the wrapping rule keeps a loukoum. Windows
# sends every top-level window a message then; Wine sends none, so the Windows program
# must see the new size by itself.
# Usage: shrink.sh path/to/morvaline
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../lib/program.sh"
app=${1:?usage: shrink.sh path/to/morvaline}

DESK_SERVER=xephyr
desk_start
new_width=800 new_height=600

mv_start "$app"
mv_walk Camille 5 10
desk_key Return
# 10 s: Xephyr draws on the Xvfb beneath it, which makes the launch slower.
MV_STOP=$(desk_wait_window "Stop !" 10) || desk_die "no stop window within 10 s of \"Oui\""
# The pointer in a corner, where it makes no loukoum jump.
desk_pointer_to $((DESK_WIDTH - 1)) $((DESK_HEIGHT - 1))
sprites() { desk_process_windows "$DESK_APP_PID" | awk '$7 == "yes" && $4 > 1 { print $1, $2, $3, $4, $5 }'; }
all_out() { (($(sprites | wc -l) == 15)); }
desk_poll 10 all_out || desk_die "$(sprites | wc -l) sprite windows after 10 s, expected 15"
sleep 1.5 # every penguin has jumped once

desk_pointer_to $((new_width - 1)) $((new_height - 1))
xrandr -s "${new_width}x${new_height}" >/dev/null 2>&1 || desk_die "xrandr cannot shrink the screen"
changed=$(desk_now_us)
read -r width height < <(xdpyinfo | awk '/dimensions:/ { split($2, s, "x"); print s[1], s[2] }')
[ "$width x $height" = "$new_width x $new_height" ] || desk_die "the screen is $width x $height after xrandr"
desk_log "the screen is ${new_width}x${new_height}"

# Positions from 0.25 s on: the first sample is the ground, each later change a move.
sleep 0.25
declare -A at=()
while read -r id x y _; do at[$id]="$x $y"; done < <(sprites)
moves=0 outside=0
end=$(($(desk_now_us) + 4000000))
while (($(desk_now_us) < end)); do
    while read -r id x y w h; do
        [ "${at[$id]:-}" = "$x $y" ] && continue
        [ -n "${at[$id]:-}" ] && moves=$((moves + 1))
        at[$id]="$x $y"
        if ((x < -w - 1 || x > new_width + 1 || y < -h - 1 || y > new_height + 1)); then
            outside=$((outside + 1))
            ((outside <= 5)) && desk_log "a ${w}x$h sprite moved to $x,$y, $((($(desk_now_us) - changed) / 1000)) ms after the change"
        fi
    done < <(sprites)
done
desk_log "$moves moves seen in 4 s, $outside outside the new screen"
((moves >= 30)) || desk_fail "only $moves moves seen in 4 s"
((outside == 0)) || desk_fail "$outside of $moves moves outside the ${new_width}x$new_height screen"

mv_dblclick_stop 27 8
mv_check_ended 3
desk_finish "the sprites keep to a screen that shrinks"
