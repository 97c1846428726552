#!/usr/bin/env bash
# Pictures of a run for the documentation: a PNG of each wizard step, cropped to the
# wizard, and an animated GIF of the sprites after "Oui" (3 penguins, 5 loukoums). Of the
# Windows program (a .exe, run under Wine), its welcome and one frame of its sprites:
# windows-welcome.png and windows-sprites.png.
# Usage: tools/tour.sh [output directory, default docs/tour] [program, default build/app/morvaline]
set -u
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/../tests/lib/program.sh"

out=${1:-$here/../docs/tour}
app=${2:-$here/../build/app/morvaline}
frames=40
interval_us=100000
mkdir -p "$out" || desk_die "cannot create $out"

desk_start
MV_SHOTS=$DESK_TMP/shots
mkdir -p "$MV_SHOTS"
mv_start "$app"
mv_walk Camille 3 5
mv_yes

sprites_shown() { (($(desk_override_windows "$DESK_APP_PID" | wc -l) >= 8)); }
desk_poll 10 sprites_shown || desk_die "the 8 sprite windows did not all show"
# The pointer waits in a corner, out of the way of most sprites.
desk_pointer_to $((DESK_WIDTH - 1)) $((DESK_HEIGHT - 1))

# Full-size captures on a fixed schedule (one takes about 70 ms); scaled afterwards.
mkdir -p "$DESK_TMP/frames"
next=$(desk_now_us)
for ((i = 0; i < frames; i++)); do
    import -window root "$DESK_TMP/frames/$(printf '%03d' "$i").miff" || desk_die "capture $i failed"
    next=$((next + interval_us))
    wait_us=$((next - $(desk_now_us)))
    ((wait_us > 0)) && sleep "$(printf '0.%06d' "$wait_us")"
done
mv_dblclick_stop 27 8
mv_check_ended 3

case $app in
*.exe)
    convert "$MV_SHOTS/1-welcome.png" -strip "$out/windows-welcome.png" || desk_die "cannot write $out"
    convert "$DESK_TMP/frames/$(printf '%03d' $((frames / 2))).miff" -resize 640x512 -strip \
        "$out/windows-sprites.png" || desk_die "cannot write $out/windows-sprites.png"
    ;;
*)
    for shot in "$MV_SHOTS"/*.png; do
        convert "$shot" -strip "$out/wizard-$(basename "$shot")" || desk_die "cannot write $out"
    done
    convert -delay 10 -loop 0 "$DESK_TMP"/frames/*.miff -resize 640x512 -strip \
        -layers Optimize "$out/sprites.gif" || desk_die "cannot write $out/sprites.gif"
    ;;
esac
ls -l "$out"
