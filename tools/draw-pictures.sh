#!/usr/bin/env bash
# Installs what tools/draw_pictures.py needs (Debian's Python 3 and Pillow) and runs it:
# draws the sprite pictures and the icon again and writes them into the tree.
# Usage: tools/draw-pictures.sh [repository root]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/tools/lib/packages.sh"
install_missing python3 python3-pil
# Debian's own Python, which has Pillow, whatever python3 comes first on PATH.
exec /usr/bin/python3 "$root/tools/draw_pictures.py" "${1:-$root}"
