#!/usr/bin/env bash
# A whole run on a real desktop: 3 penguins and 2 loukoums, "Oui", the stop window, the
# sprite windows and their movement, then the double-click that ends the program.
# Usage: run.sh path/to/morvaline
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../lib/program.sh"
app=${1:?usage: run.sh path/to/morvaline}

desk_start
mv_watch_maps
mv_start "$app"
mv_walk Camille 3 2
mv_yes
mv_check_stop
desk_log "stop window shown, wizard hidden"
# The pointer waits in a corner: a loukoum that meets it jumps elsewhere.
desk_pointer_to $((DESK_WIDTH - 1)) $((DESK_HEIGHT - 1))

# The sprites show themselves at their first tick: the last penguin after 1.3 s.
sprites=$DESK_TMP/sprites
count_sprites() {
    desk_override_windows "$DESK_APP_PID" >"$sprites"
    penguins=$(awk '$4 == 122 && $5 == 103' "$sprites" | wc -l)
    loukoums=$(awk '$4 == 98 && $5 == 103' "$sprites" | wc -l)
    others=$(awk '!(($4 == 122 || $4 == 98) && $5 == 103)' "$sprites" | wc -l)
}
sprites_shown() { count_sprites; ((penguins >= 3 && loukoums >= 2)); }
# 3 s is the deadline on a quiet machine; 2 s more for a loaded one.
desk_poll 5 sprites_shown || desk_die "after 5 s: $penguins penguin and $loukoums loukoum windows shown, expected 3 and 2"
((penguins == 3 && loukoums == 2 && others == 0)) ||
    desk_die "$penguins penguin, $loukoums loukoum and $others other override-redirect windows, expected 3, 2, 0"
listed=$(desk_client_list | awk '{ print $1 }')
for id in $(awk '{ print $1 }' "$sprites"); do
    grep -qx "$id" <<<"$listed" && desk_die "sprite window $id is in _NET_CLIENT_LIST"
done
desk_log "3 penguin and 2 loukoum windows, override-redirect, not in the task bar"
# Each is first mapped where its first tick put it, never at the place it was made at:
# the move goes to the server before the map. (Wine makes its X windows where they are
# shown.)
case $app in
*.exe) ;;
*)
    for id in $(awk '{ print $1 }' "$sprites"); do
        created=$(mv_geometry_at created "$id") mapped=$(mv_geometry_at mapped "$id")
        [ -n "$mapped" ] && [ "$mapped" != "$created" ] ||
            desk_fail "sprite window $id was first mapped at ${mapped:-?}, where it was made (${created:-?}; x y width height)"
    done
    ;;
esac

# Follow the loukoums: each sample-to-sample move is a whole number of 10-pixel steps
# along the window's heading, until it leaves the screen and comes back from the
# opposite edge (a wrap). A move that is neither is a jump, which a touch by the pointer
# explains; a couple are tolerated.
samples=$DESK_TMP/samples
: >"$samples"
analyse() {
    awk -v W="$DESK_WIDTH" -v H="$DESK_HEIGHT" -v w=98 -v h=103 '
        function abs(v) { return v < 0 ? -v : v }
        function offside(p, size, full) { return p < 0 ? -1 : (p > full - size ? 1 : 0) }
        # A move fits the heading (rx, ry) when its angle to it is within what pixel
        # rounding of both allows.
        function along(dx, dy, rx, ry,   len, rlen) {
            len = sqrt(dx * dx + dy * dy); rlen = sqrt(rx * rx + ry * ry)
            if (rlen < 30) return 1
            return dx * rx + dy * ry > 0 && abs(dx * ry - dy * rx) / (len * rlen) <= 2 / len + 2 / rlen
        }
        {
            id = $2; x = $3; y = $4
            if (!(id in px)) { px[id] = x; py[id] = y; next }
            dx = x - px[id]; dy = y - py[id]
            wrapx = abs(dx) > W / 2 && offside(px[id], w, W) * offside(x, w, W) == -1
            wrapy = abs(dy) > H / 2 && offside(py[id], h, H) * offside(y, h, H) == -1
            px[id] = x; py[id] = y
            if (dx == 0 && dy == 0) next
            if (wrapx || wrapy) { pending[id] = 1; next }
            len = sqrt(dx * dx + dy * dy); k = int(len / 10 + 0.5)
            if (len > 200 || k == 0 || abs(len - 10 * k) > 2 || !along(dx, dy, rx[id], ry[id])) {
                jumps++; pending[id] = 0; rx[id] = 0; ry[id] = 0
                printf "jump of %s by %d,%d at %s\n", id, dx, dy, $1 > "/dev/stderr"
                next
            }
            if (pending[id]) { wraps++; pending[id] = 0; wrapped[id] = 1 }
            rx[id] += dx; ry[id] += dy; steps[id]++
        }
        END {
            best = 0
            for (id in wrapped) if (steps[id] > best) best = steps[id]
            printf "%d %d %d\n", wraps, jumps, best
        }' "$samples"
}
mapfile -t loukoum_ids < <(awk '$4 == 98 { print $1 }' "$sprites")
start=$(desk_now_us)
verdict="0 0 0"
while (($(desk_now_us) - start < 20000000)); do
    for id in "${loukoum_ids[@]}"; do
        read -r x y _ <<<"$(desk_geometry "$id")"
        if [ -z "$x" ]; then
            desk_alive "$DESK_APP_PID" || desk_die "the program ended while its loukoums were followed"
            desk_die "loukoum window $id vanished"
        fi
        echo "$((($(desk_now_us) - start) / 1000)) $id $x $y" >>"$samples"
    done
    if (($(wc -l <"$samples") % 20 == 0)); then
        verdict=$(analyse 2>/dev/null)
        read -r wraps jumps best <<<"$verdict"
        ((wraps >= 1 && best >= 20)) && break
    fi
    sleep 0.05
done
read -r wraps jumps best <<<"$(analyse)"
((jumps <= 2)) || desk_die "$jumps loukoum moves were neither 10-pixel steps along a heading nor wraps"
((wraps >= 1 && best >= 20)) ||
    desk_die "no loukoum came back from the opposite edge within 20 s ($(wc -l <"$samples") samples, $wraps wraps)"
desk_log "loukoums: $wraps wraps, $jumps jumps, $best steps along the heading of a wrapped one"

count_sprites
((penguins == 3 && loukoums == 2 && others == 0)) ||
    desk_die "later: $penguins penguin, $loukoums loukoum and $others other windows, expected 3, 2, 0"
mv_check_stop

mv_dblclick_stop 27 8
# The program ends at once; 3 s leaves room for a loaded CI machine.
mv_check_ended 3
desk_finish run
