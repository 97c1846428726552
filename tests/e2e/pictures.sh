#!/usr/bin/env bash
# The sprite pictures on a real desktop, with 1 penguin and 1 loukoum: the screen shows
# each picture exactly where its window is (unscaled from the top-left corner, rows 0 to
# 102, no pixel see-through), again after every window has been exposed, and the pointer
# sends each sprite elsewhere as soon as it touches it.
# Usage: pictures.sh path/to/morvaline   (PICTURES_KEEP=DIR keeps the grabs there)
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../lib/program.sh"
app=${1:?usage: pictures.sh path/to/morvaline}
assets=$(dirname "${BASH_SOURCE[0]}")/../../sprites

desk_start
# The GIFs' logical screen is 320x200 with the image at 0,0: crop to what a window shows.
convert "$assets/FImage.gif[0]" -crop 122x103+0+0 +repage "$DESK_TMP/penguin.png" &&
    convert "$assets/FImage2.gif[0]" -crop 98x103+0+0 +repage "$DESK_TMP/loukoum.png" ||
    desk_die "cannot decode the sprite pictures"

mv_start "$app"
mv_walk Camille 1 1
mv_yes
mv_check_stop
# The pointer waits in the corner that no jump ever covers.
corner_x=$((DESK_WIDTH - 1)) corner_y=$((DESK_HEIGHT - 1))
desk_pointer_to "$corner_x" "$corner_y"

sprites_shown() {
    penguin=$(desk_override_windows "$DESK_APP_PID" | awk '$4 == 122 && $5 == 103 { print $1 }')
    loukoum=$(desk_override_windows "$DESK_APP_PID" | awk '$4 == 98 && $5 == 103 { print $1 }')
    [ -n "$penguin" ] && [ -n "$loukoum" ]
}
desk_poll 5 sprites_shown || desk_die "no penguin and loukoum windows within 5 s"
stop_box=$(desk_frame_geometry "$MV_STOP" | awk '{ print $1, $2, $1 + $3, $2 + $4 }')

place() { desk_geometry "$1" | awk '{ print $1, $2 }'; }

# swept X1 Y1 X2 Y2 W H: "left top right bottom" (right and bottom exclusive) of what a
# W x H window covers on its way from X1,Y1 to X2,Y2 (a straight line or a stand-still).
swept() {
    awk -v ax="$1" -v ay="$2" -v bx="$3" -v by="$4" -v w="$5" -v h="$6" 'BEGIN {
        print (ax < bx ? ax : bx), (ay < by ? ay : by), (ax > bx ? ax : bx) + w, (ay > by ? ay : by) + h }'
}
disjoint() { (($1 >= $7 || $3 <= $5 || $2 >= $8 || $4 <= $6)); }

# shot_matches NAME ID PICTURE OTHER OTHER_W OTHER_H: grabs the screen while window ID
# lies wholly on it, clear of the other sprite and of the stop window, and tells whether
# the picture is there pixel for pixel. A window that moved during the grab is sought
# over the area it swept.
shot_matches() {
    local name=$1 id=$2 picture=$3 other=$4 ow=$5 oh=$6 w h try a b oa ob box obox ae
    read -r w h <<<"$(identify -format '%w %h' "$picture")"
    for ((try = 0; try < 100; try++)); do
        ((try)) && sleep 0.05
        a=$(place "$id") oa=$(place "$other")
        import -window root "$DESK_TMP/screen.miff" || desk_die "no screenshot"
        b=$(place "$id") ob=$(place "$other")
        [ -n "$a" ] && [ -n "$b" ] && [ -n "$oa" ] && [ -n "$ob" ] || desk_die "a sprite window vanished"
        # shellcheck disable=SC2086 # word splitting meant
        {
            box=$(swept $a $b "$w" "$h")
            obox=$(swept $oa $ob "$ow" "$oh")
            disjoint $box $obox && disjoint $box $stop_box || continue
            read -r l t r bo <<<"$box"
        }
        # Wholly on the screen, and not swept far: a jump would be an unknown path.
        ((l >= 0 && t >= 0 && r <= DESK_WIDTH && bo <= DESK_HEIGHT && r - l < w + 100 && bo - t < h + 100)) || continue
        convert "$DESK_TMP/screen.miff" -crop $((r - l))x$((bo - t))+"$l+$t" +repage "$DESK_TMP/$name.png"
        [ -n "${PICTURES_KEEP:-}" ] && cp "$DESK_TMP/$name.png" "$PICTURES_KEEP/$name.png"
        ae=$(compare -metric AE -dissimilarity-threshold 1e9 -subimage-search \
            "$DESK_TMP/$name.png" "$picture" null: 2>&1)
        [ "${ae%% *}" = 0 ] && return 0
        echo "$name: at $a, then $b, the best fit of the picture still has ${ae%% *} pixels wrong" >&2
        return 1
    done
    desk_die "$name: never wholly on the screen and in the clear during a grab"
}

check_pictures() {
    shot_matches "penguin-$1" "$penguin" "$DESK_TMP/penguin.png" "$loukoum" 98 103 ||
        desk_fail "the penguin window does not show its picture ($1)"
    shot_matches "loukoum-$1" "$loukoum" "$DESK_TMP/loukoum.png" "$penguin" 122 103 ||
        desk_fail "the loukoum window does not show its picture ($1)"
}
check_pictures shown
desk_log "both sprites show their pictures"

# Every window under a white full-screen one is exposed when it goes; a sprite whose face
# the server did not repaint would stay white.
xrefresh -white || desk_die "xrefresh failed"
check_pictures exposed
desk_log "both sprites show their pictures after an expose of every window"

# on X Y LEFT TOP RIGHT BOTTOM: whether point X,Y lies in the box.
on() { (($1 >= $3 && $1 < $5 && $2 >= $4 && $2 < $6)); }
# on_window X Y ID W H
on_window() {
    local x y
    read -r x y <<<"$(place "$3")"
    on "$1" "$2" "$x" "$y" $((x + $4)) $((y + $5))
}

# Touched right after it lands, the penguin must leave before its next tick, which cannot
# come within 1 s of the last look that still saw it at its old place. 0: it left;
# 1: it stayed; 2: the other sprite was in the way.
penguin_flees() {
    local start still at old new x y
    start=$(desk_now_us) still=$start old=$(place "$penguin")
    while at=$(desk_now_us) && new=$(place "$penguin") && [ "$new" = "$old" ]; do
        still=$at
        ((at - start < 3000000)) || desk_die "the penguin did not jump for 3 s"
    done
    read -r x y <<<"$new"
    ((x >= 0 && y >= 0 && x + 122 <= DESK_WIDTH && y + 103 <= DESK_HEIGHT)) ||
        desk_fail "the penguin landed at $x,$y, not wholly on the screen"
    x=$((x + 61)) y=$((y + 51))
    on_window $x $y "$loukoum" 98 103 && return 2
    desk_pointer_to $x $y
    while [ "$(place "$penguin")" = "$new" ]; do
        (($(desk_now_us) - still < 1000000)) || return 1
        sleep 0.02
    done
    (($(desk_now_us) - still < 1000000)) || return 1
}

# Touched while it lies wholly on the screen, the loukoum must jump (a move longer than
# its 10-pixel steps could make since the look before, and no wrap to the opposite edge)
# before it has drifted 60 pixels on, out from under the pointer. 0: it jumped; 1: it
# drifted on; 2: not in the clear.
loukoum_flees() {
    local x0 y0 x y px py pt at verdict
    read -r x0 y0 <<<"$(place "$loukoum")"
    x=$((x0 + 49)) y=$((y0 + 51))
    ((x0 >= 0 && y0 >= 0 && x0 + 98 <= DESK_WIDTH && y0 + 103 <= DESK_HEIGHT)) || return 2
    # shellcheck disable=SC2086 # word splitting meant
    on_window $x $y "$penguin" 122 103 || on $x $y $stop_box && return 2
    pt=$(desk_now_us)
    desk_pointer_to $x $y
    px=$x0 py=$y0
    while :; do
        at=$(desk_now_us)
        read -r x y <<<"$(place "$loukoum")"
        verdict=$(awk -v dt=$((($(desk_now_us) - pt) / 1000)) -v W="$DESK_WIDTH" -v H="$DESK_HEIGHT" \
            -v px="$px" -v py="$py" -v x="$x" -v y="$y" -v x0="$x0" -v y0="$y0" 'BEGIN {
            dx = x - px; dy = y - py; adx = dx < 0 ? -dx : dx; ady = dy < 0 ? -dy : dy
            # At most one 10-pixel step per 20 ms tick, pixel rounding aside.
            most = 10 * (int(dt / 18) + 1) + 2
            if (most < 98 && dx * dx + dy * dy > most * most && adx < W + 98 - most && ady < H + 103 - most)
                print "jump"
            else if ((x - x0) ^ 2 + (y - y0) ^ 2 >= 60 ^ 2)
                print "gone"
        }')
        case $verdict in
        jump) return 0 ;;
        gone) return 1 ;;
        esac
        px=$x py=$y pt=$at
    done
}

# flees NAME FUNCTION: three tries in the clear, one of which must succeed.
flees() {
    local tries=0 blocked=0 rc
    while ((tries < 3)); do
        desk_pointer_to "$corner_x" "$corner_y"
        "$2"
        rc=$?
        ((rc == 0)) && { desk_log "the $1 fled the pointer (try $((tries + 1)))"; return 0; }
        if ((rc == 2)); then
            ((++blocked < 50)) || desk_die "the $1 was never in the clear to be touched"
            sleep 0.05
        else
            tries=$((tries + 1))
        fi
    done
    desk_fail "the $1 did not flee the pointer in 3 tries"
}
flees penguin penguin_flees
flees loukoum loukoum_flees
desk_pointer_to "$corner_x" "$corner_y"

mv_dblclick_stop 27 8
mv_check_ended 3
desk_finish pictures
