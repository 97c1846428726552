#!/usr/bin/env bash
# The Windows program at 144 dpi (Wine's LogPixels): a pixel of the layer is a logical
# pixel, so the wizard's client area, the stop window and the sprite windows are 1.5
# times their size at 96 dpi, the wizard still centred, the stop label's text 1.5 times
# as wide, and each picture scaled with its window fills it (no pixel of the window's
# background shows).
# Usage: dpi.sh path/to/morvaline.exe
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../lib/program.sh"
app=${1:?usage: dpi.sh path/to/morvaline.exe}
MV_DPI=144

desk_start
mv_start "$app"
read -r _ _ w h _ <<<"$(desk_geometry "$MV_WIZARD")"
[ "$w $h" = "468 320" ] || desk_fail "client area at 144 dpi is ${w}x${h}, expected 468x320 (312x213 times 1.5)"
# The program centres its frame as the system reckons it. On Windows that is the frame
# drawn; under Wine it is Wine's, whose title bar grows with the DPI while openbox's
# keeps its height: across, both are centred; down, they differ by up to openbox's
# title bar.
read -r fx fy fw fh <<<"$(desk_frame_geometry "$MV_WIZARD")"
read -r _ _ t _ <<<"$(desk_frame_extents "$MV_WIZARD")"
dx=$((2 * fx + fw - DESK_WIDTH)) dy=$((2 * fy + fh - DESK_HEIGHT))
((dx >= -2 && dx <= 2 && dy >= -2 - t && dy <= 2 + t)) ||
    desk_fail "frame ${fw}x${fh}+${fx}+${fy} is not centred at 144 dpi"

mv_walk Camille 1 1
mv_yes
read -r x y w h m _ <<<"$(desk_geometry "$MV_STOP")"
# 55 x 17 times 1.5, rounded to the nearest pixel
[ "$x $y $w $h $m" = "0 0 83 26 IsViewable" ] || desk_fail "stop window is ${w}x${h}+${x}+${y} ($m), expected 83x26+0+0"
mv_check_stop_label
# Its text grows with the DPI too: some 54 px across at 96 dpi, about 76 here (hinting
# rounds). The controls' font made at 96 dpi would still fit, at its 96-dpi width.
span=$(awk '{ split($3, a, "-"); split($(NF - 3), b, "-"); print b[2] - a[1] + 1 }' <<<"$MV_LABEL")
((${span:-0} >= 66)) || desk_fail "the stop label's text is ${span:-no} px across at 144 dpi, not about 1.5 times its 54 px at 96 dpi"
desk_pointer_to $((DESK_WIDTH - 1)) $((DESK_HEIGHT - 1))

sprites=$DESK_TMP/sprites
both_shown() {
    desk_override_windows "$DESK_APP_PID" >"$sprites"
    grep -q ' 183 155$' "$sprites" && grep -q ' 147 155$' "$sprites"
}
desk_poll 5 both_shown || desk_die "no 183x155 penguin and 147x155 loukoum windows: $(tr '\n' ';' <"$sprites")"

# The penguin, which stands still between jumps, against its picture scaled by 1.5
# (ImageMagick's filter, not the system's: close, not equal); a picture left at its own
# size would leave a third of the window without it. The loukoum draws the same way but
# moves too often for a grab.
assets=$(dirname "${BASH_SOURCE[0]}")/../../sprites
convert "$assets/FImage.gif[0]" -crop 122x103+0+0 +repage -resize 183x155! "$DESK_TMP/penguin.png" ||
    desk_die "cannot scale the penguin's picture"
while read -r id _ _ w h; do
    picture=$DESK_TMP/penguin.png
    best=1
    for ((try = 0; try < 20; try++)); do
        read -r x y _ <<<"$(desk_geometry "$id")"
        if ((x >= 0 && y >= 0 && x + w <= DESK_WIDTH && y + h <= DESK_HEIGHT)); then
            desk_shot "$DESK_TMP/sprite.png" "${w}x${h}+${x}+${y}" || desk_die "no screenshot of sprite $id"
            error=$(compare -metric RMSE "$DESK_TMP/sprite.png" "$picture" null: 2>&1 | sed -n 's/.*(\(.*\)).*/\1/p')
            best=$(awk -v a="$best" -v b="${error:-1}" 'BEGIN { print (b < a ? b : a) }')
            awk -v e="$best" 'BEGIN { exit !(e < 0.08) }' && break
        fi
        sleep 0.1
    done
    awk -v e="$best" 'BEGIN { exit !(e < 0.08) }' ||
        desk_fail "sprite ${w}x${h} differs from its picture scaled 1.5 times (RMSE $best)"
    desk_log "sprite ${w}x${h}: RMSE $best against the scaled picture"
done < <(grep ' 183 155$' "$sprites")

mv_dblclick_stop 40 12
mv_check_ended 3
desk_finish dpi
