#!/usr/bin/env bash
# The program on scaled desktops with openbox: 2560x2048 at Xft.dpi 192 (scale 2) and
# 1920x1536 at 144 (scale 1.5). At each scale: the wizard's client area is its size times
# the scale and its frame is centred; the stop window is scaled alike and shows its whole
# label; each sprite window is its design size times the scale in device pixels and
# shows its picture scaled
# smoothly to fill it (compared with the picture scaled by ImageMagick); the program
# holds one server pixmap per picture however many windows show it; the loukoums drift
# 10 logical pixels a tick; the sprites reach the far parts of the screen and wrap at
# its real edges.
# Usage: hidpi.sh path/to/morvaline   (HIDPI_KEEP=DIR keeps the screenshots there)
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../lib/program.sh"
app=${1:?usage: hidpi.sh path/to/morvaline}
assets=$(dirname "${BASH_SOURCE[0]}")/../../sprites
command -v xrestop >/dev/null || desk_die "xrestop is missing (install xrestop)"

# scaled N: N logical pixels in device pixels, rounded to the nearest (halves up).
scaled() { awk -v n="$1" -v s="$HD_SCALE" 'BEGIN { printf "%d\n", int(n * s + 0.5) }'; }

# The program's server pixmaps, as the X-Resource extension counts them.
hd_pixmaps() {
    xrestop -b -m 1 2>/dev/null | awk -v pid="$DESK_APP_PID" '
        /PID:/ { mine = ($0 ~ "PID: *" pid " ") } mine && /^\tpixmaps/ { print $NF; exit }'
}

# The shown sprite windows: "id x y width height kind", kind penguin (wider than tall)
# or loukoum.
hd_sprites() {
    desk_override_windows "$DESK_APP_PID" | awk '{ print $1, $2, $3, $4, $5, ($4 > $5 ? "penguin" : "loukoum") }'
}
hd_all_shown() { (($(hd_sprites | wc -l) == 7)); }

# hd_expected NAME GIF WIDTH: the picture (WIDTH x 104) scaled by ImageMagick to the
# device size, cropped to the window.
hd_expected() {
    convert "$2[0]" -crop "$3x104+0+0" +repage -resize "$(scaled "$3")x$(scaled 104)!" \
        -crop "$(scaled "$3")x${HD_SH}+0+0" +repage "$DESK_TMP/$1-expected.png" ||
        desk_die "cannot scale the $1 picture"
}

# hd_pictures: with the program stopped, so that nothing moves, the screen shows each
# sprite that lies wholly on it and in the clear as its picture scaled to its window.
# Returns 1 when no penguin or no loukoum could be looked at.
hd_pictures() {
    local list id x y w h kind shot rmse colours seen=
    kill -STOP "$DESK_APP_PID"
    list=$(hd_sprites)
    import -window root "$DESK_TMP/screen.miff" || { kill -CONT "$DESK_APP_PID"; desk_die "no screenshot"; }
    kill -CONT "$DESK_APP_PID"
    while read -r id x y w h kind; do
        ((x >= 0 && y >= 0 && x + w <= DESK_WIDTH && y + h <= DESK_HEIGHT)) || continue
        # In the clear: no other sprite and not the stop window's corner.
        awk -v id="$id" -v x="$x" -v y="$y" -v w="$w" -v h="$h" -v sw="$HD_STOP_W" -v sh="$HD_STOP_H" '
            BEGIN { bad = x < sw && y < sh }
            $1 != id && x < $2 + $4 && $2 < x + w && y < $3 + $5 && $3 < y + h { bad = 1 }
            END { exit bad }' <<<"$list" || continue
        shot=$DESK_TMP/$kind-$HD_SCALE.png
        convert "$DESK_TMP/screen.miff" -crop "${w}x${h}+${x}+${y}" +repage "$shot"
        [ -n "${HIDPI_KEEP:-}" ] && cp "$shot" "$HIDPI_KEEP/"
        rmse=$(compare -metric RMSE "$shot" "$DESK_TMP/$kind-expected.png" null: 2>&1 | sed -n 's/.*(\(.*\)).*/\1/p')
        colours=$(identify -format %k "$shot")
        desk_log "$kind at ${x},${y}: RMSE to the scaled picture $rmse, $colours colours"
        awk -v e="${rmse:-1}" 'BEGIN { exit !(e < 0.06) }' ||
            desk_fail "the $kind window at ${x},${y} (scale $HD_SCALE) does not show its picture scaled to fill it (RMSE $rmse)"
        # The pictures have 256 colours at most; smooth scaling blends them.
        ((colours > 1000)) || desk_fail "the $kind picture (scale $HD_SCALE) is not scaled smoothly: $colours colours"
        seen+=" $kind"
    done <<<"$list"
    [[ $seen == *penguin* && $seen == *loukoum* ]]
}

# hd_drift: the loukoum that ticks slowest moves 10 logical pixels a step, as samples
# of its place between ticks tell (median of the moves seen).
hd_drift() {
    local id x y samples=$DESK_TMP/drift median start
    id=$(hd_sprites | awk '$6 == "loukoum" { print $1 }' | tail -n 1)
    : >"$samples"
    start=$(desk_now_us)
    while (($(desk_now_us) - start < 3000000)); do
        read -r x y _ <<<"$(desk_geometry "$id")"
        echo "$x $y" >>"$samples"
    done
    median=$(awk 'NR > 1 && ($1 != px || $2 != py) && (($1 - px) ^ 2 + ($2 - py) ^ 2) < 100 ^ 2 {
            print sqrt(($1 - px) ^ 2 + ($2 - py) ^ 2) } { px = $1; py = $2 }' "$samples" |
        sort -n | awk '{ d[NR] = $1 } END { print NR < 5 ? 0 : d[int((NR + 1) / 2)] }')
    desk_log "loukoum steps: median $median device pixels"
    awk -v m="$median" -v s="$HD_SCALE" 'BEGIN { exit !(m >= 10 * s - 1.5 && m <= 10 * s + 1.5) }' ||
        desk_fail "the loukoums drift $median device pixels a tick at scale $HD_SCALE, expected $(scaled 10)"
}

# hd_case WIDTH HEIGHT DPI SCALE
hd_case() {
    local x y w h fx fy fw fh dx dy slack tries before after far start sizes
    DESK_WIDTH=$1 DESK_HEIGHT=$2 DESK_DPI=$3 HD_SCALE=$4
    HD_PW=$(scaled 122) HD_LW=$(scaled 98) HD_SH=$(scaled 103)
    desk_start
    mv_start "$app"
    read -r x y w h _ <<<"$(desk_geometry "$MV_WIZARD")"
    [ "$w $h" = "$(scaled 312) $(scaled 213)" ] ||
        desk_fail "wizard client area ${w}x${h} at scale $HD_SCALE, expected $(scaled 312)x$(scaled 213)"
    read -r fx fy fw fh <<<"$(desk_frame_geometry "$MV_WIZARD")"
    # Twice the distance between the frame's centre and the screen's, within one logical
    # pixel: the layer places windows in logical pixels.
    dx=$((2 * fx + fw - DESK_WIDTH)) dy=$((2 * fy + fh - DESK_HEIGHT)) slack=$((2 * $(scaled 1)))
    ((dx >= -slack && dx <= slack && dy >= -slack && dy <= slack)) ||
        desk_fail "frame ${fw}x${fh}+${fx}+${fy} is not centred on the ${DESK_WIDTH}x${DESK_HEIGHT} screen"
    desk_log "scale $HD_SCALE: wizard client ${w}x${h}+${x}+${y}, frame ${fw}x${fh}+${fx}+${fy}"

    mv_walk Camille 4 3
    before=$(hd_pixmaps)
    mv_yes
    read -r x y HD_STOP_W HD_STOP_H _ <<<"$(desk_geometry "$MV_STOP")"
    [ "$x $y" = "0 0" ] || desk_fail "the stop window is at $x,$y, expected 0,0"
    [ "$HD_STOP_W $HD_STOP_H" = "$(scaled 55) $(scaled 17)" ] ||
        desk_fail "the stop window is ${HD_STOP_W}x${HD_STOP_H} at scale $HD_SCALE, expected $(scaled 55)x$(scaled 17)"
    mv_check_stop_label
    desk_pointer_to $((DESK_WIDTH - 1)) $((DESK_HEIGHT - 1))
    desk_poll 5 hd_all_shown || desk_die "scale $HD_SCALE: $(hd_sprites | wc -l) sprite windows shown, expected 7"
    sizes=$(hd_sprites | awk '{ print $6, $4 "x" $5 }' | sort | uniq -c | awk '{ printf "%s %s %s, ", $1, $2, $3 }')
    [ "$sizes" = "3 loukoum ${HD_LW}x${HD_SH}, 4 penguin ${HD_PW}x${HD_SH}, " ] ||
        desk_fail "scale $HD_SCALE: sprite windows ${sizes%, }; expected 4 of ${HD_PW}x${HD_SH} and 3 of ${HD_LW}x${HD_SH}"
    after=$(hd_pixmaps)
    desk_log "the program's pixmaps: $before at the summary, $after with 7 sprites"
    # One for the penguins, one for the loukoums, however many windows, and the one Qt
    # keeps for the stop window it shows.
    [ -n "$before" ] && [ -n "$after" ] && ((after - before <= 3)) ||
        desk_fail "the program holds $after pixmaps with 7 sprites, $before before: more than one per picture"

    hd_convert_pictures
    tries=0
    until hd_pictures; do
        ((++tries < 40)) || desk_die "scale $HD_SCALE: never a penguin and a loukoum in the clear"
        sleep 0.3
    done
    hd_drift

    # The far parts of the screen: right and bottom edges past three quarters of it, and
    # no sprite beyond its edges by more than a step.
    far=$DESK_TMP/far
    : >"$far"
    start=$(desk_now_us)
    while (($(desk_now_us) - start < 15000000)); do
        hd_sprites >>"$far"
        awk -v W="$DESK_WIDTH" -v H="$DESK_HEIGHT" '$2 + $4 > W * 3 / 4 { r = 1 } $3 + $5 > H * 3 / 4 { b = 1 }
            END { exit !(r && b) }' "$far" && break
        sleep 0.1
    done
    read -r w h x y <<<"$(awk '{ if ($2 + $4 > r) r = $2 + $4; if ($3 + $5 > b) b = $3 + $5
            if ($2 > mx) mx = $2; if ($3 > my) my = $3 } END { print r, b, mx, my }' "$far")"
    desk_log "scale $HD_SCALE: furthest right edge $w, bottom edge $h, left $x, top $y"
    ((w > DESK_WIDTH * 3 / 4 && h > DESK_HEIGHT * 3 / 4)) ||
        desk_fail "scale $HD_SCALE: the sprites stay in the top-left part: right edges up to $w, bottom edges up to $h"
    ((x <= DESK_WIDTH + $(scaled 10) && y <= DESK_HEIGHT + $(scaled 10))) ||
        desk_fail "scale $HD_SCALE: a sprite went on past the screen's edge, to $x,$y"

    mv_dblclick_stop $((HD_STOP_W / 2)) $((HD_STOP_H / 2))
    mv_check_ended 3
    desk_cleanup
}

hd_convert_pictures() {
    hd_expected penguin "$assets/FImage.gif" 122
    hd_expected loukoum "$assets/FImage2.gif" 98
}

hd_case 2560 2048 192 2
hd_case 1920 1536 144 1.5
desk_finish hidpi
