#!/usr/bin/env python3
"""Draw the sprite pictures and the program icon, and write their stored forms.

Usage: draw_pictures.py [REPO_ROOT]   (default: the parent of this folder)

Writes sprites/FImage.gif, sprites/FImage2.gif, app/FMorvaline.ico,
app/morvaline.png and 4x previews in docs/images/. The GIF and ICO encoders
are our own so that every byte of the stored forms is under control; PIL is
used only for drawing, filtering and the PNG files. Output is deterministic.
"""

import os
import struct
import sys

from PIL import Image

# ---------------------------------------------------------------------------
# Program icon: 32 x 32, '.' transparent, 'o' yellow, '#' black.

ICON_ART = (
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "........######..................",
    ".......#oooooo##.....#####......",
    ".....##ooooooooo#...#ooooo#.....",
    ".....#oooooooooo####ooooooo#....",
    "....#oooooooooooo##ooooooooo#...",
    "....#oooooo###ooo##oo##ooooo#...",
    "....#ooooo#####oo##o####oooo#...",
    "....#ooooo#####oo##o####oooo#...",
    ".....#ooooo###oo###o####oooo#...",
    ".....#oooooooooo#.#oo##ooooo#...",
    ".....###oooooo###..#ooooooo#....",
    "........######......#ooooo#.....",
    ".....................#####......",
    "................####............",
    "...............######...........",
    "...............######...........",
    "...............######...........",
    "................####............",
    ".......................##.......",
    "..............#.......##........",
    "...............#######..........",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
)

# The standard 16-colour palette, as (R, G, B).
STANDARD_16 = (
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (128, 128, 128),
    (192, 192, 192), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
)
ICON_INDEX = {".": 0, "#": 0, "o": 11}


def check_icon_art():
    assert len(ICON_ART) == 32 and all(len(row) == 32 for row in ICON_ART)
    text = "".join(ICON_ART)
    counts = (text.count("o"), text.count("#"), text.count("."))
    assert counts == (145, 141, 738), counts


def ico_bytes():
    """One 32 x 32 4-bit image with its AND mask, 766 bytes in all."""
    check_icon_art()
    image_size = 40 + 16 * 4 + 32 * 16 + 32 * 4
    header = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", 32, 32, 16, 0, 0, 0, image_size, 22)
    info = struct.pack("<IiiHHIIiiII", 40, 32, 64, 1, 4, 0, 640, 0, 0, 0, 0)
    palette = b"".join(bytes((b, g, r, 0)) for (r, g, b) in STANDARD_16)
    xor = bytearray()
    mask = bytearray()
    for row in reversed(ICON_ART):
        for c in range(0, 32, 2):
            xor.append(ICON_INDEX[row[c]] << 4 | ICON_INDEX[row[c + 1]])
        bits = 0
        for ch in row:
            bits = bits << 1 | (ch == ".")
        mask += bits.to_bytes(4, "big")
    data = header + entry + info + palette + bytes(xor) + bytes(mask)
    assert len(data) == 766
    return data


def icon_rgba():
    colour = {".": (0, 0, 0, 0), "#": (0, 0, 0, 255), "o": (255, 255, 0, 255)}
    im = Image.new("RGBA", (32, 32))
    im.putdata([colour[ch] for row in ICON_ART for ch in row])
    return im


# ---------------------------------------------------------------------------
# GIF87a writer.

def lzw_encode(indices, min_code_size=8):
    """Variable-width GIF LZW, packed LSB first."""
    clear = 1 << min_code_size
    end = clear + 1
    out = bytearray()
    acc = 0
    nbits = 0

    def emit(code, width):
        nonlocal acc, nbits
        acc |= code << nbits
        nbits += width
        while nbits >= 8:
            out.append(acc & 0xFF)
            acc >>= 8
            nbits -= 8

    width = min_code_size + 1
    table = {}
    next_code = end + 1
    emit(clear, width)
    prefix = None
    for k in indices:
        if prefix is None:
            prefix = k
            continue
        key = (prefix, k)
        code = table.get(key)
        if code is not None:
            prefix = code
            continue
        emit(prefix, width)
        # The decoder widens once its next free code no longer fits.
        if next_code >= (1 << width) and width < 12:
            width += 1
        if next_code < 4096:
            table[key] = next_code
            next_code += 1
        else:
            emit(clear, width)
            table = {}
            next_code = end + 1
            width = min_code_size + 1
        prefix = k
    if prefix is not None:
        emit(prefix, width)
        if next_code >= (1 << width) and width < 12:
            width += 1
    emit(end, width)
    if nbits:
        out.append(acc & 0xFF)
    return bytes(out)


def gif_bytes(width, height, indices, table):
    """A GIF87a file: 320 x 200 screen, 256-entry global table, one image."""
    assert len(indices) == width * height and len(table) == 256
    out = bytearray(b"GIF87a")
    # Global table present, colour resolution field 1, unsorted, size field 7.
    out += struct.pack("<HHBBB", 320, 200, 0x80 | (1 << 4) | 7, 0, 0)
    for rgb in table:
        out += bytes(rgb)
    out += b"\x2c" + struct.pack("<HHHHB", 0, 0, width, height, 0)
    out.append(8)
    data = lzw_encode(indices, 8)
    for i in range(0, len(data), 255):
        chunk = data[i:i + 255]
        out.append(len(chunk))
        out += chunk
    out.append(0)
    out.append(0x3B)
    return bytes(out)


# ---------------------------------------------------------------------------

def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def preview(im, path):
    """Save a 4x nearest-neighbour enlargement."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    im.resize((im.width * 4, im.height * 4), Image.NEAREST).save(path, optimize=True)


def main(argv):
    root = argv[1] if len(argv) > 1 else os.path.dirname(
        os.path.dirname(os.path.abspath(__file__)))
    write(os.path.join(root, "app", "FMorvaline.ico"), ico_bytes())
    icon = icon_rgba()
    icon.save(os.path.join(root, "app", "morvaline.png"), optimize=True)
    preview(icon, os.path.join(root, "docs", "images", "icon-4x.png"))


if __name__ == "__main__":
    main(sys.argv)
