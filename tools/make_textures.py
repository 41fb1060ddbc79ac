#!/usr/bin/env python3
"""Generate the game's textures procedurally into Textures/.

Uses only the standard library so it runs anywhere Python 3 does:

    python3 tools/make_textures.py

Every random choice comes from fixed seeds, so running it again reproduces
the committed PNGs byte for byte.

Orientation: the engine uploads PNG rows in file order and the sprite
renderer samples the file's first row at the sprite's bottom edge, so the
game shows every image vertically flipped relative to the file. Each image
here is drawn the way it should look on screen (row 0 = top) and written
bottom row first, which puts it upright in game. The potion cork is where
this shows most: in an image viewer the bottle looks upside down, and that
is correct.
"""

import math
import os
import random

from pngfile import RGBA, png_file

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT_DIR = os.path.join(ROOT, "Textures")
ICON_DIR = os.path.join(ROOT, "packaging", "icons")

# Supersampling grid per pixel for anti-aliased edges.
AA = 4


# ---------------------------------------------------------------------------
# PNG output
# ---------------------------------------------------------------------------

def write_png(path, width, height, pixels, bottom_first=True):
    """Write 8-bit RGBA, non-interlaced. `pixels` is a list of rows, top row
    of the on-screen image first, each row a list of (r, g, b, a) floats in
    0..1. Rows go to the file bottom-first (see module docstring), except
    for images that desktops show rather than the game (the icon)."""
    raw = bytearray()
    for row in (reversed(pixels) if bottom_first else pixels):
        raw.append(0)  # filter type: none
        for r, g, b, a in row:
            raw += bytes((_to_byte(r), _to_byte(g), _to_byte(b), _to_byte(a)))
    with open(path, "wb") as f:
        f.write(png_file(width, height, 8, RGBA, bytes(raw), level=9))


def _to_byte(v):
    return max(0, min(255, int(round(v * 255.0))))


# ---------------------------------------------------------------------------
# Helpers
# ---------------------------------------------------------------------------

def clamp(v, lo=0.0, hi=1.0):
    return lo if v < lo else hi if v > hi else v


def mix(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def scale(c, k):
    return tuple(clamp(x * k) for x in c)


def smoothstep(e0, e1, x):
    t = clamp((x - e0) / (e1 - e0))
    return t * t * (3.0 - 2.0 * t)


def sd_circle(x, y, cx, cy, r):
    return math.hypot(x - cx, y - cy) - r


def sd_round_box(x, y, cx, cy, hw, hh, r):
    qx = abs(x - cx) - (hw - r)
    qy = abs(y - cy) - (hh - r)
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    return outside + min(max(qx, qy), 0.0) - r


def smooth_union(a, b, k):
    h = clamp(0.5 + 0.5 * (b - a) / k)
    return b + (a - b) * h - k * h * (1.0 - h)


def supersample(shade, px, py):
    """Average an opaque colour function over one pixel's sample grid."""
    acc = [0.0, 0.0, 0.0]
    for sy in range(AA):
        for sx in range(AA):
            c = shade(px + (sx + 0.5) / AA, py + (sy + 0.5) / AA)
            acc[0] += c[0]
            acc[1] += c[1]
            acc[2] += c[2]
    n = AA * AA
    return (acc[0] / n, acc[1] / n, acc[2] / n)


def render_sdf_sprite(size, shade):
    """Anti-aliased sprite: shade(x, y) returns ((r, g, b, a), distance) for a
    point in pixel space, the point being inside where distance < 0.
    Supersampling gives the coverage; colour is alpha-weighted."""
    rows = []
    n = AA * AA
    for py in range(size):
        row = []
        for px in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(AA):
                for sx in range(AA):
                    rgba, d = shade(px + (sx + 0.5) / AA, py + (sy + 0.5) / AA)
                    if d < 0.0:
                        a = rgba[3]
                        acc[0] += rgba[0] * a
                        acc[1] += rgba[1] * a
                        acc[2] += rgba[2] * a
                        acc[3] += a
            if acc[3] <= 0.0:
                row.append(None)
            else:
                row.append((acc[0] / acc[3], acc[1] / acc[3], acc[2] / acc[3],
                            acc[3] / n))
        rows.append(row)
    return bleed_edges(rows)


def bleed_edges(rows, passes=2):
    """Give transparent texels next to the shape the colour of their covered
    neighbours. The texture is not premultiplied, so otherwise bilinear
    filtering would blend in whatever colour the empty texels hold and draw
    a light or dark fringe around the sprite."""
    h, w = len(rows), len(rows[0])
    for _ in range(passes):
        filled = []
        for y in range(h):
            for x in range(w):
                if rows[y][x] is not None:
                    continue
                acc = [0.0, 0.0, 0.0]
                cnt = 0
                for dy in (-1, 0, 1):
                    for dx in (-1, 0, 1):
                        yy, xx = y + dy, x + dx
                        if 0 <= yy < h and 0 <= xx < w:
                            p = rows[yy][xx]
                            if p is not None:
                                acc[0] += p[0]
                                acc[1] += p[1]
                                acc[2] += p[2]
                                cnt += 1
                if cnt:
                    filled.append((y, x, (acc[0] / cnt, acc[1] / cnt,
                                          acc[2] / cnt, 0.0)))
        for y, x, p in filled:
            rows[y][x] = p
    return [[p if p is not None else (1.0, 1.0, 1.0, 0.0) for p in row]
            for row in rows]


# ---------------------------------------------------------------------------
# Sprites (tinted by the game, so they stay near white)
# ---------------------------------------------------------------------------

def make_circle(size=64):
    c = size / 2.0
    radius = c - 1.0

    def shade(x, y):
        d = sd_circle(x, y, c, c, radius)
        r = math.hypot(x - c, y - c) / radius
        # Gentle dome lit from the upper left, then a thin darker rim so
        # agents of the same tint stay distinguishable when overlapping.
        lx, ly = (x - c) / radius, (y - c) / radius
        light = 1.0 - 0.10 * r * r + 0.05 * (-lx - ly) * r
        rim = smoothstep(-3.5, -1.0, d)
        k = clamp(light) * (1.0 - 0.22 * rim)
        return (k, k, k, 1.0), d

    return size, render_sdf_sprite(size, shade)


def make_potion(size=64):
    # Drawn cork-up in screen space; write_png flips it, so the file shows
    # the bottle upside down and the game shows it upright.
    s = size / 64.0
    body_cx, body_cy, body_r = 32 * s, 42 * s, 19 * s
    neck_cx, neck_cy, neck_hw, neck_hh = 32 * s, 20 * s, 6 * s, 9 * s
    lip_cy, lip_hw, lip_hh = 12.5 * s, 8.5 * s, 2.0 * s
    cork_cy, cork_hw, cork_hh = 7.0 * s, 5.5 * s, 4.5 * s
    outline = 2.0 * s
    liquid_top = 35 * s
    ink = (0.42, 0.42, 0.42, 1.0)

    def glass_sdf(x, y):
        body = sd_circle(x, y, body_cx, body_cy, body_r)
        neck = sd_round_box(x, y, neck_cx, neck_cy, neck_hw, neck_hh, 1.0 * s)
        lip = sd_round_box(x, y, neck_cx, lip_cy, lip_hw, lip_hh, 1.5 * s)
        return min(smooth_union(body, neck, 4.0 * s), lip)

    def shade(x, y):
        cork = sd_round_box(x, y, neck_cx, cork_cy, cork_hw, cork_hh, 1.5 * s)
        g = glass_sdf(x, y)
        d = min(cork, g)
        if cork < 0.0 and g >= -outline:
            # Cork: greyer than the glass with horizontal grain, so it reads
            # as a stopper whatever the tint.
            if cork > -outline * 0.8:
                return ink, d
            k = 0.74 + 0.05 * math.sin(y * 2.6 / s + 0.5 * math.sin(x / s))
            return (k, k, k, 1.0), d
        if g > -outline:
            return ink, d  # outline keeps the silhouette on light floors
        rx, ry = x - body_cx, y - body_cy
        rad = math.hypot(rx, ry)
        ang = math.degrees(math.atan2(ry, rx)) % 360.0
        # Reflection arc on the upper left of the body and a streak down
        # the left of the neck.
        if abs(rad - body_r * 0.70) < 1.6 * s and 165.0 < ang < 245.0:
            return (1.0, 1.0, 1.0, 1.0), d
        if abs(x - (neck_cx - 3.0 * s)) < 1.0 * s and 15 * s < y < 26 * s:
            return (1.0, 1.0, 1.0, 0.9), d
        surface = liquid_top + 1.0 * s * math.sin(x * 0.30 / s)
        if y < surface:
            # Empty glass: see-through so the floor shows through the top.
            return (0.96, 0.96, 0.96, 0.45), d
        if y < surface + 1.5 * s:
            return (1.0, 1.0, 1.0, 1.0), d  # meniscus
        for bx, by, br in ((38, 46, 1.7), (27, 51, 1.3), (35, 54, 1.0),
                           (31, 44, 0.8)):
            if math.hypot(x - bx * s, y - by * s) < br * s:
                return (1.0, 1.0, 1.0, 1.0), d
        # Liquid: shaded darker towards the lower right for volume.
        t = clamp((0.6 * rx + 0.8 * ry) / body_r * 0.5 + 0.5)
        k = 0.98 - 0.22 * t
        return (k, k, k, 1.0), d

    return size, render_sdf_sprite(size, shade)


# ---------------------------------------------------------------------------
# Wall tiles (opaque, must tile with themselves)
# ---------------------------------------------------------------------------

def make_brick_tile(seed, size, course_h, brick_w, mortar, palette,
                    mortar_color, jitter, noise, bevel):
    """Running bond brickwork. Every course is offset by half a brick, and
    both brick sizes divide the tile size, so the tile wraps seamlessly; a
    brick cut by the right edge takes its colour from the same brick index
    as its other half on the left."""
    rng = random.Random(seed)
    courses = size // course_h
    per_row = size // brick_w
    colours = {}
    for row in range(courses):
        for col in range(per_row):
            base = palette[rng.randrange(len(palette))]
            k = 1.0 + rng.uniform(-jitter, jitter)
            tint = rng.uniform(-jitter, jitter) * 0.5
            colours[(row, col)] = (clamp(base[0] * k + tint),
                                   clamp(base[1] * k),
                                   clamp(base[2] * k - tint))
    grain = [[rng.uniform(-1.0, 1.0) for _ in range(size)]
             for _ in range(size)]

    rows = []
    for y in range(size):
        row_i = y // course_h
        yin = y % course_h
        offset = (brick_w // 2) * (row_i % 2)
        out = []
        for x in range(size):
            xs = (x - offset) % size
            col_i = xs // brick_w
            xin = xs % brick_w
            n = grain[y][x] * noise
            # Mortar sits on the top and left side of each brick.
            if yin < mortar or xin < mortar:
                c = scale(mortar_color, 1.0 + n * 0.8)
            else:
                c = colours[(row_i, col_i)]
                shade = 1.0 + n
                # Light from above: brighter top edge, darker bottom and
                # right edges give a slight raised look.
                if yin == mortar:
                    shade += bevel
                elif yin == course_h - 1:
                    shade -= bevel
                if xin == mortar:
                    shade += bevel * 0.5
                elif xin == brick_w - 1:
                    shade -= bevel * 0.7
                c = scale(c, shade)
            out.append((c[0], c[1], c[2], 1.0))
        rows.append(out)
    return size, rows


def make_bricks():
    palette = [(0.52, 0.38, 0.28), (0.47, 0.35, 0.27), (0.45, 0.42, 0.39),
               (0.56, 0.42, 0.30), (0.40, 0.31, 0.25)]
    return make_brick_tile(1234, 64, 8, 16, 1, palette, (0.30, 0.29, 0.27),
                           jitter=0.07, noise=0.05, bevel=0.12)


def make_light_bricks():
    palette = [(0.88, 0.81, 0.64), (0.84, 0.77, 0.60), (0.91, 0.86, 0.71),
               (0.86, 0.80, 0.67)]
    return make_brick_tile(2345, 64, 16, 32, 2, palette, (0.63, 0.60, 0.55),
                           jitter=0.04, noise=0.03, bevel=0.07)


def make_red_bricks():
    palette = [(0.72, 0.18, 0.13), (0.66, 0.15, 0.11), (0.78, 0.23, 0.15),
               (0.60, 0.14, 0.12)]
    return make_brick_tile(3456, 64, 8, 16, 1, palette, (0.74, 0.70, 0.64),
                           jitter=0.08, noise=0.05, bevel=0.13)


def make_glass(size=64):
    """A window: wooden bars and four panes of pale blue glass with diagonal
    reflection streaks. Every bar is 6 px wide and centred on 0, size/2 or
    size, so the outer frame is half a bar and neighbouring windows join
    into an even grid."""
    rng = random.Random(4567)
    grain = [[rng.uniform(-1.0, 1.0) for _ in range(size)]
             for _ in range(size)]
    frame = (0.34, 0.28, 0.22)
    half_bar = 3.0
    centres = (0.0, size / 2.0, float(size))

    def bar_offset(v):
        """Signed offset from the nearest bar centre, or None off the bars."""
        for c in centres:
            if abs(v - c) < half_bar:
                return v - c
        return None

    def shade(x, y):
        ty = bar_offset(y)
        tx = bar_offset(x)
        if ty is not None or tx is not None:
            t = ty if ty is not None else tx
            # Rounded wooden bar lit from above / the left.
            k = 1.0 - 0.07 * t
            if t < -half_bar + 1.0:
                k += 0.18
            elif t > half_bar - 1.0:
                k -= 0.25
            return scale(frame, k)
        # Pane-local coordinates, 0..1 inside the pane.
        pane = size / 2.0 - 2.0 * half_bar
        u = ((x - half_bar) % (size / 2.0)) / pane
        v = ((y - half_bar) % (size / 2.0)) / pane
        # Sky reflection: light at the top left, deeper blue below.
        c = mix((0.80, 0.91, 0.98), (0.48, 0.67, 0.85),
                clamp(0.75 * v + 0.25 * u))
        diag = u + v
        if abs(diag - 0.70) < 0.10:
            c = mix(c, (1.0, 1.0, 1.0), 0.70)
        elif abs(diag - 0.98) < 0.04:
            c = mix(c, (1.0, 1.0, 1.0), 0.45)
        # The frame throws a thin shadow on the top and left of the pane.
        edge = min(u, v) * pane
        if edge < 2.0:
            c = scale(c, 0.72 + 0.14 * edge)
        return c

    rows = []
    for py in range(size):
        out = []
        for px in range(size):
            c = supersample(shade, px, py)
            c = scale(c, 1.0 + 0.015 * grain[py][px])
            out.append((c[0], c[1], c[2], 1.0))
        rows.append(out)
    return size, rows


# ---------------------------------------------------------------------------
# The desktop icon (not a texture: shown by desktops, so written top first)
# ---------------------------------------------------------------------------

ICON_SIZES = (64, 192, 256, 512)


def make_icon(size):
    """The town at night from above: the blue player disc in the lower left
    fires a bullet trail at two green zombies closing in from the upper
    right, on a dark rounded tile. Drawn in a 64-unit box scaled to size."""
    k = size / 64.0
    player = (22.0, 42.0, 12.0, (0.0, 0.0, 186 / 255.0))
    zombies = [(46.0, 19.0, 10.5, (0.0, 161 / 255.0, 0.0)),
               (33.0, 13.0, 9.0, (0.0, 130 / 255.0, 0.0))]
    trail_from, trail_to, trail_width = (31.0, 33.5), (41.0, 24.5), 1.6

    def background(u, v):
        d = sd_round_box(u, v, 32.0, 32.0, 31.0, 31.0, 9.0)
        if d >= 0.0:
            return None
        night = mix((0.23, 0.25, 0.29), (0.11, 0.12, 0.15), v / 64.0)
        # Faint mortar lines of a brick floor.
        course = v % 8.0
        offset = 8.0 if int(v // 8.0) % 2 else 0.0
        joint = min(course, 8.0 - course) < 0.6 or min((u + offset) % 16.0,
                                                         16.0 - (u + offset) % 16.0) < 0.6
        colour = scale(night, 0.8) if joint else night
        rim = smoothstep(-1.6, -0.4, d)
        return mix(colour, (0.55, 0.56, 0.6), rim)

    def disc(u, v, cx, cy, r, tint):
        d = sd_circle(u, v, cx, cy, r)
        if d >= 0.0:
            return None
        lx, ly = (u - cx) / r, (v - cy) / r
        light = clamp(1.0 - 0.15 * (lx * lx + ly * ly) + 0.25 * (-lx - ly))
        rim = smoothstep(-2.0, -0.6, d)
        shade = (1.0 - 0.45 * rim) * (0.55 + 0.6 * light)
        return tuple(clamp(c * shade + 0.08 * light) for c in tint)

    def trail(u, v):
        (ax, ay), (bx, by) = trail_from, trail_to
        dx, dy = bx - ax, by - ay
        t = clamp(((u - ax) * dx + (v - ay) * dy) / (dx * dx + dy * dy))
        d = math.hypot(u - ax - t * dx, v - ay - t * dy) - trail_width * (0.35 + 0.65 * t)
        if d >= 0.0:
            return None
        return mix((0.9, 0.6, 0.1), (1.0, 0.95, 0.6), t)

    def sample(x, y):
        u, v = x / k, y / k
        colour = background(u, v)
        if colour is None:
            return None
        for layer in [trail(u, v)] + [disc(u, v, *z) for z in zombies] + [disc(u, v, *player)]:
            if layer is not None:
                colour = layer
        return colour

    rows = []
    n = AA * AA
    for py in range(size):
        row = []
        for px in range(size):
            acc = [0.0, 0.0, 0.0]
            covered = 0
            for sy in range(AA):
                for sx in range(AA):
                    c = sample(px + (sx + 0.5) / AA, py + (sy + 0.5) / AA)
                    if c is not None:
                        acc[0] += c[0]
                        acc[1] += c[1]
                        acc[2] += c[2]
                        covered += 1
            if covered:
                row.append((acc[0] / covered, acc[1] / covered, acc[2] / covered,
                            covered / n))
            else:
                row.append((0.0, 0.0, 0.0, 0.0))
        rows.append(row)
    return rows


TEXTURES = [
    ("circle.png", make_circle),
    ("potion.png", make_potion),
    ("bricks.png", make_bricks),
    ("glass.png", make_glass),
    ("light_bricks.png", make_light_bricks),
    ("red_bricks.png", make_red_bricks),
]


def main():
    os.makedirs(OUT_DIR, exist_ok=True)
    for name, build in TEXTURES:
        size, pixels = build()
        path = os.path.join(OUT_DIR, name)
        write_png(path, size, size, pixels)
        print("wrote %s (%dx%d)" % (os.path.relpath(path, ROOT), size, size))
    os.makedirs(ICON_DIR, exist_ok=True)
    for size in ICON_SIZES:
        path = os.path.join(ICON_DIR, "gravenfold-%d.png" % size)
        write_png(path, size, size, make_icon(size), bottom_first=False)
        print("wrote %s (%dx%d)" % (os.path.relpath(path, ROOT), size, size))


if __name__ == "__main__":
    main()
