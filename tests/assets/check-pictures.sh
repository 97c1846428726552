#!/usr/bin/env bash
# tools/draw_pictures.py, run into a scratch folder, draws every committed picture byte for
# byte; and each larger icon is the 32 px one enlarged by a whole factor, nearest
# neighbour, as ImageMagick makes it (48 px: the art at its size, centred).
# Usage: check-pictures.sh path/to/repository
set -u
root=${1:?usage: check-pictures.sh path/to/repository}
source "$(dirname "${BASH_SOURCE[0]}")/../lib/checks.sh"
checks_start pictures

# Debian's Python, which has Pillow (python3-pil), whatever python3 comes first on PATH.
/usr/bin/python3 "$root/tools/draw_pictures.py" "$tmp" || { echo "FAIL: tools/draw_pictures.py failed" >&2; exit 1; }
drawn=$(cd "$tmp" && find . -type f | sed 's|^\./||' | sort)
[ "$(grep -c . <<<"$drawn")" = 11 ] || fail "draw_pictures.py wrote only: $drawn"
while read -r file; do
    cmp -s "$tmp/$file" "$root/$file" || fail "$file is not what tools/draw_pictures.py draws"
done <<<"$drawn"

icon=$root/app/morvaline.png
for size in 48 64 128 256; do
    if ((size % 32)); then
        convert "$icon" -background none -gravity center -extent "${size}x$size" "$tmp/want-$size.png"
    else
        convert "$icon" -sample "${size}x$size" "$tmp/want-$size.png"
    fi
    differing=$(compare -metric AE "$tmp/want-$size.png" "$root/app/icons/morvaline-$size.png" null: 2>&1)
    [ "$differing" = 0 ] || fail "app/icons/morvaline-$size.png differs from the 32 px art enlarged in $differing pixels"
done

checks_finish "pictures"
