#!/usr/bin/env python3
"""Draw the sprite pictures and the program icon, and write their stored forms.

Usage: draw_pictures.py [REPO_ROOT]   (default: the parent of this folder)

Writes sprites/FImage.gif, sprites/FImage2.gif, app/FMorvaline.ico,
app/morvaline.png, its larger sizes app/icons/morvaline-SIZE.png and 4x
previews in docs/images/. The GIF and ICO encoders
are our own so that every byte of the stored forms is under control; PIL is
used only for drawing, filtering and the PNG files. Output is deterministic.
"""

import math
import os
import random
import struct
import sys

from PIL import Image, ImageChops, ImageDraw, ImageFilter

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
# Drawing toolkit. Shapes are drawn at SS times the final size and reduced at
# the end, which gives smooth, anti-aliased edges.

SS = 4


def clamp(v):
    return 0 if v < 0 else 255 if v > 255 else int(v + 0.5)


def mix(a, b, t):
    t = 0.0 if t < 0 else 1.0 if t > 1 else t
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(len(a)))


def ramp(stops, t):
    """Piecewise-linear colour ramp over [(t0, colour), ...]."""
    if t <= stops[0][0]:
        return stops[0][1]
    for (t0, c0), (t1, c1) in zip(stops, stops[1:]):
        if t <= t1:
            return mix(c0, c1, (t - t0) / (t1 - t0))
    return stops[-1][1]


class Canvas:
    def __init__(self, w, h, seed):
        self.w, self.h = w, h
        self.W, self.H = w * SS, h * SS
        self.rng = random.Random(seed)
        self.img = Image.new("RGB", (self.W, self.H))

    # Masks, in picture coordinates.
    def mask(self):
        return Image.new("L", (self.W, self.H), 0)

    def polygon(self, pts, m=None, fill=255):
        m = m or self.mask()
        ImageDraw.Draw(m).polygon([(x * SS, y * SS) for x, y in pts], fill=fill)
        return m

    def ellipse(self, cx, cy, rx, ry, m=None, fill=255):
        m = m or self.mask()
        ImageDraw.Draw(m).ellipse(
            [(cx - rx) * SS, (cy - ry) * SS, (cx + rx) * SS, (cy + ry) * SS], fill=fill)
        return m

    def blur(self, m, r):
        return m.filter(ImageFilter.GaussianBlur(r * SS))

    def scale(self, m, k):
        return m.point(lambda v: clamp(v * k))

    # Colour fields.
    def field(self, fn, step=2):
        """Evaluate fn(x, y) -> RGB in picture units on a coarse grid, then
        enlarge smoothly; every field here is slowly varying."""
        cw, ch = self.W // step, self.H // step
        f = SS / step
        data = []
        for j in range(ch):
            y = (j + 0.5) / f
            for i in range(cw):
                c = fn((i + 0.5) / f, y)
                data.append((clamp(c[0]), clamp(c[1]), clamp(c[2])))
        im = Image.new("RGB", (cw, ch))
        im.putdata(data)
        return im.resize((self.W, self.H), Image.BICUBIC)

    def noise(self, cell, octaves=3):
        """Smooth value noise: a function (x, y) -> [0, 1] in picture units."""
        total = None
        weight = 0.0
        amp = 1.0
        for _ in range(octaves):
            gw = max(2, int(self.w / cell) + 3)
            gh = max(2, int(self.h / cell) + 3)
            g = Image.new("L", (gw, gh))
            g.putdata([self.rng.randrange(256) for _ in range(gw * gh)])
            g = g.resize((self.w + 2 * int(cell), self.h + 2 * int(cell)), Image.BICUBIC)
            g = g.crop((int(cell), int(cell), int(cell) + self.w, int(cell) + self.h))
            total = g if total is None else ImageChops.add(
                ImageChops.multiply(total, Image.new("L", g.size, clamp(255 * weight / (weight + amp)))),
                ImageChops.multiply(g, Image.new("L", g.size, clamp(255 * amp / (weight + amp)))))
            weight += amp
            amp *= 0.5
            cell = max(1.0, cell / 2)
        px = total.load()
        return lambda x, y: px[min(self.w - 1, max(0, int(x))), min(self.h - 1, max(0, int(y)))] / 255.0

    def paint(self, colour, m):
        src = colour if isinstance(colour, Image.Image) else Image.new("RGB", (self.W, self.H), colour)
        self.img.paste(src, (0, 0), m)

    def result(self):
        return self.img.resize((self.w, self.h), Image.LANCZOS)


def bezier(p0, p1, p2, t):
    u = 1 - t
    return (u * u * p0[0] + 2 * u * t * p1[0] + t * t * p2[0],
            u * u * p0[1] + 2 * u * t * p1[1] + t * t * p2[1])


def feather(p0, p1, p2, width, n=24, taper=0.9):
    """A tapering, curved spike from base p0 through control p1 to tip p2."""
    left, right = [], []
    for k in range(n + 1):
        t = k / n
        x, y = bezier(p0, p1, p2, t)
        x2, y2 = bezier(p0, p1, p2, min(1.0, t + 0.01))
        x1, y1 = bezier(p0, p1, p2, max(0.0, t - 0.01))
        dx, dy = x2 - x1, y2 - y1
        d = math.hypot(dx, dy) or 1.0
        nx, ny = -dy / d, dx / d
        hw = width / 2 * (1 - t) ** taper
        left.append((x + nx * hw, y + ny * hw))
        right.append((x - nx * hw, y - ny * hw))
    return left + right[::-1]


# ---------------------------------------------------------------------------
# The penguin: a glossy close-up of a crested penguin's head.

NAVY_DARK = (0, 0, 36)
NAVY_LIGHT = (12, 60, 124)
WHITE = (252, 252, 252)
LAVENDER = (192, 192, 204)
TEAL_DARK = (0, 40, 40)
TEAL_LIGHT = (0, 104, 88)
FLAMES = ((188, 24, 44), (204, 80, 24), (212, 108, 12), (220, 136, 0))
OCHRE = (204, 124, 0)
PALE_GOLD = (240, 224, 180)
VIOLET_DARK = (36, 36, 72)
VIOLET_LIGHT = (68, 48, 104)
PLUM = (104, 48, 92)


def draw_penguin():
    c = Canvas(122, 104, seed=1)
    grain = c.noise(10)
    fine = c.noise(3, octaves=2)

    # Ground: mottled violet, plum towards the top right.
    def ground(x, y):
        base = mix(VIOLET_DARK, VIOLET_LIGHT, grain(x, y) * 1.3 - 0.15)
        return mix(base, PLUM, (x - 70) / 50 * (1 - y / 40))
    c.paint(c.field(ground), c.polygon([(0, 0), (122, 0), (122, 104), (0, 104)]))

    # Head: a dome that fills the frame below the ground band.
    top = [(0, 12), (10, 7), (24, 3), (40, 8), (56, 22), (70, 27), (84, 24),
           (98, 14), (110, 6), (122, 2), (122, 104), (0, 104)]
    head = c.blur(c.polygon(top), 0.6)

    def head_shade(x, y):
        # Light from the upper left, a rim of light on the right cheek.
        d = math.hypot((x - 38) / 70, (y - 30) / 60)
        t = 1 - d
        rim = max(0.0, 1 - math.hypot((x - 112) / 14, (y - 40) / 40))
        t = max(t, rim * 0.8)
        t += (grain(x, y) - 0.5) * 0.25
        return ramp([(0.0, NAVY_DARK), (0.45, (4, 22, 72)), (1.0, NAVY_LIGHT)], t)
    c.paint(c.field(head_shade), head)

    # Chest: white along the bottom edge, left of the middle.
    chest = c.blur(c.polygon([(8, 108), (12, 96), (24, 89), (40, 87), (54, 91), (64, 99), (68, 108)]), 2.5)

    def white_shade(cx, cy, rx, ry):
        def fn(x, y):
            d = math.hypot((x - cx) / rx, (y - cy) / ry)
            return mix(WHITE, LAVENDER, d ** 1.6 + (fine(x, y) - 0.5) * 0.12)
        return fn
    c.paint(c.field(white_shade(36, 104, 36, 18)), chest)

    # Face patch around the near eye, left of the centre.
    face = c.polygon([(14, 46), (20, 36), (34, 30), (50, 34), (62, 42), (74, 50),
                      (80, 60), (78, 72), (70, 80), (54, 84), (36, 82), (22, 74), (14, 62)])
    face = c.blur(face, 1.6)
    c.paint(c.field(white_shade(48, 58, 36, 30)), face)

    # A soft shadow of the eye socket on the white patch.
    socket = c.scale(c.blur(c.ellipse(66, 64, 11, 10), 2.5), 0.45)
    c.paint((150, 150, 178), socket)

    # Eyes: deep teal, glossy.
    def eye(cx, cy, rx, ry):
        ring = c.blur(c.ellipse(cx, cy, rx + 1.0, ry + 1.0), 0.4)
        c.paint((0, 14, 22), ring)
        body = c.blur(c.ellipse(cx, cy, rx, ry), 0.3)

        def fn(x, y):
            t = (y - (cy - ry)) / (2 * ry)
            d = math.hypot((x - cx) / rx, (y - cy) / ry)
            return mix(mix(TEAL_DARK, TEAL_LIGHT, t * 1.3 - 0.1), TEAL_DARK, d ** 3)
        c.paint(c.field(fn, step=1), body)
        glow = c.scale(c.blur(c.ellipse(cx + rx * 0.1, cy + ry * 0.45, rx * 0.55, ry * 0.35), 1.2), 0.5)
        c.paint((40, 160, 140), glow)
        hi = c.blur(c.ellipse(cx - rx * 0.38, cy - ry * 0.42, rx * 0.32, ry * 0.26), 0.5)
        c.paint((232, 248, 244), hi)
        spot = c.blur(c.ellipse(cx + rx * 0.42, cy + ry * 0.4, rx * 0.12, ry * 0.1), 0.3)
        c.paint((170, 224, 214), spot)
    eye(65, 64, 7.2, 6.4)
    eye(96.5, 63, 4.2, 5.2)

    # Crests: tufts of long flame-coloured spikes sweeping up and out.
    def tuft(base_a, base_b, tips, bend, rng):
        spikes = []
        for k, tip in enumerate(tips):
            f = k / max(1, len(tips) - 1)
            p0 = mix(base_a, base_b, f + rng.uniform(-0.08, 0.08))
            if not (0 <= tip[0] <= 122 and 0 <= tip[1] <= 104):
                # Spikes that leave the frame run on past it, so the edge
                # cuts them while they are still broad.
                tip = (p0[0] + (tip[0] - p0[0]) * 1.35, p0[1] + (tip[1] - p0[1]) * 1.35)
            mid = mix(p0, tip, 0.5)
            p1 = (mid[0] + bend[0] * rng.uniform(0.6, 1.2), mid[1] + bend[1] * rng.uniform(0.6, 1.2))
            spikes.append((p0, p1, tip, rng.uniform(7.0, 11.0)))
        rng.shuffle(spikes)
        return spikes
    rng = c.rng
    left = tuft((50, 55), (70, 51),
                [(-8, 40), (-8, 22), (-6, 6), (0, -6), (10, -8), (20, -8), (28, -6),
                 (36, -8), (44, -6), (-4, 30), (14, -4), (2, 12),
                 (22, 30), (30, 22), (14, 38), (38, 14), (26, 40)],
                (-5, 9), rng)
    right = tuft((90, 50), (104, 55),
                 [(92, -8), (100, -8), (108, -8), (116, -6), (124, -2), (128, 8),
                  (128, 20), (128, 32), (112, -4), (112, 26), (104, 22), (118, 36)],
                 (5, 8), rng)
    crest_mask = c.mask()
    for p0, p1, p2, w in left + right:
        m = c.polygon(feather(p0, p1, p2, w, taper=1.4))
        drop = c.scale(c.blur(m.transform(m.size, Image.AFFINE, (1, 0, -0.8 * SS, 0, 1, -1.2 * SS)), 1.2), 0.7)
        c.paint((40, 0, 24), drop)
        base = FLAMES[rng.choice((0, 0, 1))]
        tip = FLAMES[rng.randrange(1, 4)]

        def fn(x, y, p0=p0, p2=p2, base=base, tip=tip):
            L = math.hypot(p2[0] - p0[0], p2[1] - p0[1])
            t = ((x - p0[0]) * (p2[0] - p0[0]) + (y - p0[1]) * (p2[1] - p0[1])) / (L * L)
            col = mix(base, tip, t * 2.0 - 0.2)
            return mix(col, (96, 8, 28), max(0.0, 0.25 - t) * 2.0)
        c.paint(c.field(fn), m)
        streak = c.scale(c.blur(c.polygon(feather(p0, p1, p2, w * 0.22, taper=1.4)), 0.45), 0.5)
        c.paint((250, 200, 90), streak)
        crest_mask = ImageChops.lighter(crest_mask, m)
    # Brows: where the spikes spring from, darker and denser.
    for cx, cy, rx, ry in ((60, 53, 11, 3.5), (92, 53.5, 8, 3)):
        c.paint((150, 20, 36), c.scale(c.blur(c.ellipse(cx, cy, rx, ry), 1.0), 0.85))

    # Beak: big, glossy and golden, pointing to the bottom-right corner.
    outline = [(71, 58), (73, 52), (80, 49), (90, 49), (95, 53), (96, 60),
               (101, 72), (111, 84), (124, 95), (124, 108), (99, 108), (89, 95),
               (80, 82), (74, 72), (71, 65)]
    beak_shadow = c.scale(c.blur(c.polygon([(x - 3, y + 2.5) for x, y in outline]), 2.0), 0.6)
    c.paint((24, 18, 44), beak_shadow)
    beak = c.blur(c.polygon(outline), 0.5)

    def beak_shade(x, y):
        # Rounded across its ridge line, darker towards the cut tip.
        rx0, ry0, rx1, ry1 = 83, 50, 114, 106
        L = math.hypot(rx1 - rx0, ry1 - ry0)
        across = ((x - rx0) * (ry1 - ry0) - (y - ry0) * (rx1 - rx0)) / L
        along = ((x - rx0) * (rx1 - rx0) + (y - ry0) * (ry1 - ry0)) / (L * L)
        half = 10 + 3 * (1 - along)
        t = 1 - abs(across + 2.5) / half
        col = ramp([(0.0, (150, 82, 0)), (0.3, OCHRE), (0.75, (230, 180, 76)), (1.0, PALE_GOLD)], t)
        return mix(col, (176, 100, 0), along * 0.45)
    c.paint(c.field(beak_shade, step=1), beak)
    jaw = c.polygon([(71, 64), (75, 63), (84, 78), (96, 93), (112, 108), (99, 108), (89, 95), (80, 82), (74, 72)])
    c.paint((150, 80, 0), ImageChops.multiply(c.scale(c.blur(jaw, 0.8), 0.9), beak))
    groove = c.scale(c.blur(c.polygon(feather((74, 62), (86, 84), (112, 110), 2.0)), 0.3), 0.9)
    c.paint((96, 44, 0), ImageChops.multiply(groove, beak))
    cere = c.scale(c.blur(c.polygon([(72, 54), (78, 49), (92, 49), (95, 54), (84, 52)]), 1.0), 0.7)
    c.paint((150, 86, 0), ImageChops.multiply(cere, beak))
    gloss = c.blur(c.polygon(feather((82, 53), (90, 66), (104, 86), 4.0)), 0.8)
    c.paint((252, 246, 226), ImageChops.multiply(gloss, beak))
    glint = c.blur(c.ellipse(86, 57, 2.2, 1.6), 0.4)
    c.paint((255, 255, 250), glint)
    return c.result()


# ---------------------------------------------------------------------------
# The loukoum: one translucent jade cube on a raspberry ground.

MINT_DARK = (156, 212, 196)
MINT_LIGHT = (200, 228, 220)
JADE_DARK = (48, 172, 136)
JADE_LIGHT = (92, 188, 160)
DEEP_DARK = (0, 120, 84)
DEEP_LIGHT = (0, 156, 108)
GLINT = (244, 244, 244)
RASPBERRY_DARK = (160, 68, 96)
RASPBERRY_MID = (180, 100, 124)
RASPBERRY_LIGHT = (196, 132, 148)


def draw_loukoum():
    c = Canvas(98, 104, seed=2)
    grain = c.noise(9)
    fine = c.noise(3, octaves=2)

    # Ground: lighter and pinker at mid-height, darkest along the bottom.
    def ground(x, y):
        t = y / 104
        col = ramp([(0.0, RASPBERRY_MID), (0.45, RASPBERRY_LIGHT), (0.75, RASPBERRY_MID),
                    (1.0, RASPBERRY_DARK)], t)
        return mix(col, RASPBERRY_DARK, (0.5 - grain(x, y)) * 0.9)
    c.paint(c.field(ground), c.polygon([(0, 0), (98, 0), (98, 104), (0, 104)]))

    # Corners of the cube: front edge, left and right edges, back corner.
    ft, fb = (37, 36), (39, 94)
    lt, lb = (11, 21), (12, 77)
    rt, rb = (85, 27), (83, 85)
    bt = (lt[0] + rt[0] - ft[0], lt[1] + rt[1] - ft[1])

    # Shadow on the ground below and to the right.
    c.paint((120, 40, 70), c.scale(c.blur(c.polygon([lb, fb, rb, (rb[0] + 6, rb[1] + 6),
                                                    (fb[0] + 4, fb[1] + 8)]), 3.0), 0.6))

    left_face = c.polygon([lt, ft, fb, lb])
    right_face = c.polygon([ft, rt, rb, fb])
    top_face = c.polygon([lt, bt, rt, ft])
    body = ImageChops.lighter(ImageChops.lighter(left_face, right_face), top_face)
    # Rounded edges: blur the silhouette and cut it again.
    body = c.blur(c.blur(body, 3.0).point(lambda v: 255 if v > 128 else 0), 0.4)

    def along(p, a, b):
        dx, dy = b[0] - a[0], b[1] - a[1]
        return ((p[0] - a[0]) * dx + (p[1] - a[1]) * dy) / (dx * dx + dy * dy)

    def right_shade(x, y):
        u = along((x, y), ft, rt)
        v = along((x, y), ft, fb)
        t = 1 - 0.6 * v - 0.3 * abs(u - 0.4) + (fine(x, y) - 0.5) * 0.3
        return mix(JADE_DARK, JADE_LIGHT, t)

    def left_shade(x, y):
        u = along((x, y), lt, ft)
        v = along((x, y), lt, lb)
        t = 0.2 + 0.8 * u - 0.5 * v + (fine(x, y) - 0.5) * 0.3
        return mix(DEEP_DARK, DEEP_LIGHT, t)

    def top_shade(x, y):
        u = along((x, y), lt, rt)
        v = along((x, y), bt, ft)
        t = 1 - 0.7 * u - 0.3 * abs(v - 0.3) + (fine(x, y) - 0.5) * 0.3
        return mix(MINT_DARK, MINT_LIGHT, t)

    soft = 1.2
    c.paint(c.field(right_shade), ImageChops.multiply(c.blur(right_face, soft), body))
    c.paint(c.field(left_shade), ImageChops.multiply(c.blur(left_face, soft), body))
    c.paint(c.field(top_shade), ImageChops.multiply(c.blur(top_face, soft), body))

    # Translucency: a glow inside each side face, darker near the base.
    glow = c.scale(c.blur(c.polygon([mix(ft, rt, 0.25), mix(ft, rt, 0.7), mix(fb, rb, 0.6),
                                     mix(fb, rb, 0.3)]), 5.0), 0.3)
    c.paint((110, 200, 170), ImageChops.multiply(glow, body))
    base = c.scale(c.blur(c.polygon([(lb[0], lb[1] - 6), (fb[0], fb[1] - 8), (rb[0], rb[1] - 6),
                                     rb, fb, lb]), 2.0), 0.4)
    c.paint((0, 84, 64), ImageChops.multiply(base, body))

    # Faint pale streaks in the jelly, running down the side faces.
    rng = c.rng
    for face, (a0, a1, b0, b1), n, col in ((right_face, (ft, rt, fb, rb), 6, (190, 236, 216)),
                                           (left_face, (lt, ft, lb, fb), 3, (110, 196, 160))):
        for _ in range(n):
            u = rng.uniform(0.12, 0.88)
            top = mix(mix(a0, a1, u), mix(b0, b1, u), rng.uniform(0.05, 0.3))
            bot = mix(mix(a0, a1, u + rng.uniform(-0.1, 0.1)), mix(b0, b1, u), rng.uniform(0.6, 0.95))
            bend = (mix(top, bot, 0.5)[0] + rng.uniform(-3, 3), mix(top, bot, 0.5)[1])
            s = c.polygon(feather(top, bend, bot, rng.uniform(1.2, 2.4), taper=0.4))
            c.paint(col, ImageChops.multiply(c.scale(c.blur(s, 0.9), rng.uniform(0.18, 0.32)), face))

    # Light passing through the jelly brightens the lower rims.
    for a0, b0, col in ((lb, fb, (60, 190, 140)), (fb, rb, (120, 214, 180))):
        e = c.polygon(feather(mix(a0, b0, 0.1), mix(a0, b0, 0.5), mix(b0, a0, 0.1), 5.0, taper=0.0))
        e = e.transform(e.size, Image.AFFINE, (1, 0, 0, 0, 1, 3.0 * SS))
        c.paint(col, ImageChops.multiply(c.scale(c.blur(e, 1.5), 0.35), body))

    # Rounded edges catch the light; glints on the corners and upper edges.
    for a, b, k in ((lt, ft, 0.55), (ft, rt, 0.6), (ft, fb, 0.35), (lt, bt, 0.35), (bt, rt, 0.3)):
        e = c.polygon(feather(mix(a, b, 0.06), mix(a, b, 0.5), mix(b, a, 0.06), 2.2, taper=0.0))
        c.paint((220, 244, 234), ImageChops.multiply(c.scale(c.blur(e, 0.9), k), body))
    for (x, y), r in ((ft, 2.2), (lt, 1.6), (rt, 1.6), (bt, 1.2)):
        g = c.blur(c.ellipse(x + (2 if x < 50 else -2), y + 1.5, r, r * 0.8), 0.6)
        c.paint(GLINT, ImageChops.multiply(g, body))
    for a, b, t, r in ((ft, rt, 0.35, 1.3), (lt, ft, 0.45, 1.1), (ft, rt, 0.7, 0.9)):
        x, y = mix(a, b, t)
        g = c.blur(c.ellipse(x, y + 1.2, r * 2.2, r * 0.7), 0.4)
        c.paint(GLINT, ImageChops.multiply(g, body))
    return c.result()


# ---------------------------------------------------------------------------
# Colour reduction to an exact number of colours.

def nearest(colour, palette):
    r, g, b = colour
    best, best_d = 0, None
    for i, (pr, pg, pb) in enumerate(palette):
        d = 3 * (r - pr) ** 2 + 4 * (g - pg) ** 2 + 2 * (b - pb) ** 2
        if best_d is None or d < best_d:
            best, best_d = i, d
    return best


def quantise(im, n, boxes=(), keep=()):
    """Map im to exactly n colours. Median cut gives the start, k-means
    refines it; pixels inside boxes weigh more so that small features such
    as the eyes keep their own colours, and the colours in keep stay as they
    are. Returns (pixels, palette)."""
    counts = {}
    for colour in im.getdata():
        counts[colour] = counts.get(colour, 0) + 1
    for box in boxes:
        for colour in im.crop(box).getdata():
            counts[colour] += 6
    items = sorted(counts.items())
    start = im.quantize(colors=n, method=Image.Quantize.MEDIANCUT).convert("RGB")
    palette = sorted(set(start.getdata()))
    while len(palette) < n:
        palette.append(palette[-1])
    for k, colour in enumerate(keep):
        palette[k] = colour
    for _ in range(8):
        acc = [[0, 0, 0, 0] for _ in palette]
        for colour, w in items:
            a = acc[nearest(colour, palette)]
            a[0] += colour[0] * w
            a[1] += colour[1] * w
            a[2] += colour[2] * w
            a[3] += w
        palette = [tuple(int(a[i] / a[3] + 0.5) for i in range(3)) if a[3] else p
                   for a, p in zip(acc, palette)]
        palette[:len(keep)] = keep
    while True:
        lookup = {colour: nearest(colour, palette) for colour, _ in items}
        used = set(lookup.values())
        distinct = {palette[i] for i in used}
        if len(used) == n and len(distinct) == n:
            break
        # Give a dead or duplicate entry the colour that fits worst.
        dead = next(i for i in range(len(keep), n) if i not in used or
                    any(palette[j] == palette[i] for j in used if j < i))
        worst = max((colour for colour, _ in items),
                    key=lambda col: (sum((col[k] - palette[lookup[col]][k]) ** 2 for k in range(3)), col))
        palette[dead] = worst
    pixels = [palette[lookup[colour]] for colour in im.getdata()]
    return pixels, palette


def indexed(pixels, palette):
    """Colour table with index 0 black and the used colours after it (a used
    black takes index 0), and the pixels as indices into it."""
    colours = sorted(set(palette), key=lambda col: (sum(col), col))
    order = [(0, 0, 0)] + [col for col in colours if col != (0, 0, 0)]
    index = {col: i for i, col in enumerate(order)}
    table = order + [(0, 0, 0)] * (256 - len(order))
    return [index[p] for p in pixels], table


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


# The icon theme's sizes beyond the art's 32 px. The art is enlarged by a whole factor,
# nearest neighbour, so that it stays crisp; 48 is no whole multiple of 32, so there the
# art keeps its size, centred.
ICON_SIZES = (48, 64, 128, 256)


def icon_at(icon, size):
    factor = size // icon.width
    art = icon.resize((icon.width * factor, icon.height * factor), Image.NEAREST)
    canvas = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    canvas.paste(art, ((size - art.width) // 2, (size - art.height) // 2))
    return canvas


def main(argv):
    root = argv[1] if len(argv) > 1 else os.path.dirname(
        os.path.dirname(os.path.abspath(__file__)))
    write(os.path.join(root, "app", "FMorvaline.ico"), ico_bytes())
    icon = icon_rgba()
    icon.save(os.path.join(root, "app", "morvaline.png"), optimize=True)
    os.makedirs(os.path.join(root, "app", "icons"), exist_ok=True)
    for size in ICON_SIZES:
        icon_at(icon, size).save(os.path.join(root, "app", "icons", "morvaline-%d.png" % size),
                                 optimize=True)
    preview(icon, os.path.join(root, "docs", "images", "icon-4x.png"))

    sprites = (
        ("FImage.gif", "penguin-4x.png", draw_penguin, 96,
         ((56, 56, 75, 73), (90, 56, 102, 70)), ()),
        ("FImage2.gif", "loukoum-4x.png", draw_loukoum, 32,
         ((30, 30, 46, 42), (6, 16, 18, 28), (78, 22, 90, 34)), (GLINT,)),
    )
    for name, preview_name, draw, n, boxes, keep in sprites:
        im = draw()
        pixels, palette = quantise(im, n, boxes, list(keep))
        indices, table = indexed(pixels, palette)
        assert len(set(indices)) == n
        write(os.path.join(root, "sprites", name), gif_bytes(im.width, im.height, indices, table))
        shown = Image.new("RGB", im.size)
        shown.putdata([table[i] for i in indices])
        preview(shown, os.path.join(root, "docs", "images", preview_name))


if __name__ == "__main__":
    main(sys.argv)
