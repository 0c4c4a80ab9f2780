#!/usr/bin/env python3
"""Draws the program's pictures into resources/pictures/ as PNG files.

Only the standard library is used. Every shape is a signed distance field in pixel
units (negative inside); its coverage of a pixel is clamp(0.5 - d), which gives smooth
edges without supersampling. Layers are composited in order with premultiplied alpha.

Run again after changing a drawing:  python3 scripts/make-pictures.py
"""

import math
import os
import struct
import sys
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "pictures")

# The two looks. Blue: the text colour #215EAF on light panels. Black: light glyphs on
# dark panels.
BLUE = (0x21, 0x5E, 0xAF)
BLUE_LIGHT = (0x5B, 0x9B, 0xE6)
BLUE_PALE = (0xDC, 0xE8, 0xF7)
NAVY = (0x00, 0x2F, 0x6F)
RED = (0xD3, 0x2F, 0x2F)
RED_DARK = (0x9A, 0x1B, 0x1B)
WHITE = (0xFF, 0xFF, 0xFF)
SILVER = (0xE6, 0xE6, 0xE6)
GREY = (0x9E, 0x9E, 0x9E)
CHARCOAL = (0x2B, 0x2B, 0x2B)
INK = (0x12, 0x12, 0x12)


# ---------------------------------------------------------------- canvas and PNG


class Canvas:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [[0.0, 0.0, 0.0, 0.0] for _ in range(w * h)]  # premultiplied RGBA 0..1

    def paint(self, sdf, colour, alpha=1.0, box=None):
        """Composites colour over the canvas where sdf(x, y) < 0.5 (pixel centres).

        colour is an (r, g, b) tuple or a function (x, y) -> (r, g, b[, a]).
        box limits the work to (x0, y0, x1, y1).
        """
        x0, y0, x1, y1 = box if box else (0, 0, self.w, self.h)
        x0, y0 = max(0, int(x0)), max(0, int(y0))
        x1, y1 = min(self.w, int(math.ceil(x1))), min(self.h, int(math.ceil(y1)))
        for y in range(y0, y1):
            cy = y + 0.5
            row = y * self.w
            for x in range(x0, x1):
                cx = x + 0.5
                cov = 0.5 - sdf(cx, cy)
                if cov <= 0.0:
                    continue
                if cov > 1.0:
                    cov = 1.0
                c = colour(cx, cy) if callable(colour) else colour
                a = cov * alpha * (c[3] if len(c) > 3 else 1.0)
                p = self.px[row + x]
                k = 1.0 - a
                p[0] = c[0] / 255.0 * a + p[0] * k
                p[1] = c[1] / 255.0 * a + p[1] * k
                p[2] = c[2] / 255.0 * a + p[2] * k
                p[3] = a + p[3] * k

    def blit(self, other, ox, oy):
        """Composites another canvas over this one at (ox, oy)."""
        for y in range(other.h):
            for x in range(other.w):
                tx, ty = x + ox, y + oy
                if not (0 <= tx < self.w and 0 <= ty < self.h):
                    continue
                s = other.px[y * other.w + x]
                d = self.px[ty * self.w + tx]
                k = 1.0 - s[3]
                for i in range(4):
                    d[i] = s[i] + d[i] * k

    def rgba(self, x, y):
        """The pixel as straight (not premultiplied) RGBA bytes."""
        r, g, b, a = self.px[y * self.w + x]
        if a > 0:
            r, g, b = r / a, g / a, b / a
        return bytes(max(0, min(255, round(v * 255))) for v in (r, g, b, a))

    def save(self, name):
        raw = bytearray()
        for y in range(self.h):
            raw.append(0)
            for x in range(self.w):
                raw += self.rgba(x, y)

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

        png = b"\x89PNG\r\n\x1a\n"
        png += chunk(b"IHDR", struct.pack(">IIBBBBB", self.w, self.h, 8, 6, 0, 0, 0))
        png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
        png += chunk(b"IEND", b"")
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(png)


# ---------------------------------------------------------------- distance fields


def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def ring(cx, cy, r, width):
    return lambda x, y: abs(math.hypot(x - cx, y - cy) - r) - width / 2


def rounded_box(x0, y0, x1, y1, r):
    cx, cy, hx, hy = (x0 + x1) / 2, (y0 + y1) / 2, (x1 - x0) / 2, (y1 - y0) / 2

    def d(x, y):
        qx, qy = abs(x - cx) - hx + r, abs(y - cy) - hy + r
        return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - r

    return d


def segment(ax, ay, bx, by, width):
    """A capsule: the segment a-b with round ends, width wide."""
    dx, dy = bx - ax, by - ay
    ll = dx * dx + dy * dy or 1e-9

    def d(x, y):
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / ll))
        return math.hypot(x - ax - t * dx, y - ay - t * dy) - width / 2

    return d


def polygon(points):
    """Exact signed distance to a closed polygon (even-odd sign)."""
    n = len(points)

    def d(x, y):
        best = float("inf")
        inside = False
        for i in range(n):
            ax, ay = points[i]
            bx, by = points[i - 1]
            ex, ey = bx - ax, by - ay
            wx, wy = x - ax, y - ay
            ll = ex * ex + ey * ey or 1e-9
            t = max(0.0, min(1.0, (wx * ex + wy * ey) / ll))
            best = min(best, math.hypot(wx - ex * t, wy - ey * t))
            if (ay > y) != (by > y) and x < ax + (y - ay) * ex / ey:
                inside = not inside
        return -best if inside else best

    return d


def arc(cx, cy, r, a0, a1, width):
    """A stroke along the circle from angle a0 to a1 (radians, y down), round ends."""
    mid, half = (a0 + a1) / 2, abs(a1 - a0) / 2
    ends = [(cx + r * math.cos(a), cy + r * math.sin(a)) for a in (a0, a1)]

    def d(x, y):
        ang = math.atan2(y - cy, x - cx)
        delta = (ang - mid + math.pi) % (2 * math.pi) - math.pi
        if abs(delta) <= half:
            return abs(math.hypot(x - cx, y - cy) - r) - width / 2
        return min(math.hypot(x - ex, y - ey) for ex, ey in ends) - width / 2

    return d


def union(*fields):
    return lambda x, y: min(f(x, y) for f in fields)


def subtract(a, b):
    return lambda x, y: max(a(x, y), -b(x, y))


def offset(f, amount):
    """Grows (amount > 0) or shrinks a shape."""
    return lambda x, y: f(x, y) - amount


def star(cx, cy, r_out, r_in, points=5, turn=-math.pi / 2):
    pts = []
    for i in range(points * 2):
        r = r_out if i % 2 == 0 else r_in
        a = turn + i * math.pi / points
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return polygon(pts)


def gear(cx, cy, r_body, r_teeth, r_hole, teeth=8, tooth_width=0.45):
    body = circle(cx, cy, r_body)
    tooth_fields = []
    for i in range(teeth):
        a = i * 2 * math.pi / teeth
        ca, sa = math.cos(a), math.sin(a)
        hw = r_teeth * tooth_width / 2
        corners = []
        for along, across in ((r_body - 1, -hw), (r_teeth, -hw * 0.8), (r_teeth, hw * 0.8),
                              (r_body - 1, hw)):
            corners.append((cx + along * ca - across * sa, cy + along * sa + across * ca))
        tooth_fields.append(polygon(corners))
    return subtract(union(body, *tooth_fields), circle(cx, cy, r_hole))


def vertical(top, bottom, y0, y1, alpha=1.0):
    """A vertical gradient colour function."""

    def c(x, y):
        t = max(0.0, min(1.0, (y - y0) / ((y1 - y0) or 1)))
        return tuple(top[i] + (bottom[i] - top[i]) * t for i in range(3)) + (alpha,)

    return c


def with_alpha(rgb, a):
    return tuple(rgb) + (a,)


# ---------------------------------------------------------------- application icon


def app_icon(size, black):
    s = size / 64.0
    c = Canvas(size, size)
    outer = rounded_box(2 * s, 2 * s, 62 * s, 62 * s, 12 * s)
    if black:
        c.paint(outer, vertical((0x4A, 0x4A, 0x4A), INK, 2 * s, 62 * s))
        c.paint(subtract(outer, offset(outer, -1.2 * s)), with_alpha(WHITE, 0.25))
        screen_fill, accent = SILVER, CHARCOAL
    else:
        c.paint(outer, vertical(BLUE_LIGHT, BLUE, 2 * s, 62 * s))
        c.paint(subtract(outer, offset(outer, -1.2 * s)), with_alpha(WHITE, 0.35))
        screen_fill, accent = WHITE, BLUE
    # Antenna.
    c.paint(segment(32 * s, 20 * s, 22 * s, 9 * s, 3 * s), screen_fill)
    c.paint(segment(32 * s, 20 * s, 42 * s, 9 * s, 3 * s), screen_fill)
    # Screen with a play triangle.
    c.paint(rounded_box(10 * s, 20 * s, 54 * s, 52 * s, 6 * s), screen_fill)
    c.paint(polygon([(27 * s, 27 * s), (27 * s, 45 * s), (42 * s, 36 * s)]), accent)
    # Stand.
    c.paint(segment(24 * s, 56 * s, 40 * s, 56 * s, 3 * s), screen_fill)
    return c


# ---------------------------------------------------------------- 18 x 18 button glyphs


def glyph(kind, black):
    c = Canvas(18, 18)
    ink = SILVER if black else BLUE
    if kind == "fullscreen":
        w = 2.0
        for sx, sy in ((1, 1), (-1, 1), (1, -1), (-1, -1)):
            x0 = 9 - sx * 6.5
            y0 = 9 - sy * 6.5
            c.paint(segment(x0, y0, x0 + sx * 4.5, y0, w), ink)
            c.paint(segment(x0, y0, x0, y0 + sy * 4.5, w), ink)
        c.paint(rounded_box(6.5, 6.5, 11.5, 11.5, 1.0), ink)
    elif kind == "favourites":
        c.paint(star(9, 9.6, 8.2, 3.6), ink)
    elif kind == "settings":
        c.paint(gear(9, 9, 5.6, 8.3, 2.4, teeth=8), ink)
    elif kind == "help":
        c.paint(ring(9, 9, 7.6, 1.6), ink)
        c.paint(arc(9, 7.0, 2.6, math.pi * 1.05, math.pi * 2.35, 1.9), ink)
        c.paint(segment(9.6, 9.4, 9, 10.4, 1.9), ink)
        c.paint(circle(9, 13.3, 1.15), ink)
    elif kind == "record":
        c.paint(circle(9, 9, 7.4), ink)
        c.paint(circle(9, 9, 6.0), SILVER if not black else CHARCOAL)
        c.paint(circle(9, 9, 4.2), RED)
    elif kind == "stop":
        c.paint(circle(9, 9, 7.4), ink)
        c.paint(circle(9, 9, 6.0), SILVER if not black else CHARCOAL)
        c.paint(rounded_box(5.7, 5.7, 12.3, 12.3, 1.0), RED)
    return c


GLYPHS = ["fullscreen", "favourites", "settings", "help", "record", "stop"]


# ---------------------------------------------------------------- 16 x 16 list marks


def play_triangle(c, fill, edge):
    tri = polygon([(3.0, 2.5), (3.0, 13.5), (13.0, 8.0)])
    c.paint(offset(tri, 0.8), edge)
    c.paint(tri, fill)


def rec_dot(c, cx, cy, r):
    c.paint(circle(cx, cy, r + 1.0), WHITE)
    c.paint(circle(cx, cy, r), RED)


def mark(kind, black):
    c = Canvas(16, 16)
    fill, edge = (SILVER, INK) if black else (BLUE, WHITE)
    if kind == "playing":
        play_triangle(c, fill, edge)
    elif kind == "playing-recording":
        play_triangle(c, fill, edge)
        rec_dot(c, 11.8, 11.8, 3.2)
    elif kind == "recording":
        rec_dot(c, 8, 8, 5.2)
    return c


# ---------------------------------------------------------------- side panel handles and edge


def handle(pointing_right):
    c = Canvas(17, 17)
    c.paint(rounded_box(0.5, 0.5, 16.5, 16.5, 3), vertical(BLUE_PALE, (0xB8, 0xD0, 0xEE), 0, 17))
    if pointing_right:
        tri = [(5.0, 2.5), (5.0, 14.5), (13.0, 8.5)]
    else:
        tri = [(12.0, 2.5), (12.0, 14.5), (4.0, 8.5)]
    c.paint(polygon(tri), BLUE)
    return c


def panel_edge():
    c = Canvas(5, 16)
    shades = [(0xC4, 0xD6, 0xEE), (0xE4, 0xED, 0xF8), (0xF4, 0xF8, 0xFD), (0xF4, 0xF8, 0xFD),
              (0xE4, 0xED, 0xF8)]
    for x, shade in enumerate(shades):
        c.paint(rounded_box(x, -1, x + 1, 17, 0), shade)
    return c


# ---------------------------------------------------------------- busy and splash strips


def spinner_frame(frame, size=64, colour=BLUE_LIGHT):
    c = Canvas(size, size)
    mid = size / 2
    for i in range(12):
        a = i * math.pi / 6 - math.pi / 2
        # The spoke at the frame's position is brightest; the others trail behind it.
        age = (frame - i) % 12
        alpha = max(0.18, 1.0 - age / 12 * 1.1)
        r0, r1 = size * 0.20, size * 0.40
        ca, sa = math.cos(a), math.sin(a)
        c.paint(segment(mid + r0 * ca, mid + r0 * sa, mid + r1 * ca, mid + r1 * sa, size * 0.085),
                colour, alpha)
    return c


def strip(frames, w, h):
    out = Canvas(w * len(frames), h)
    for i, f in enumerate(frames):
        out.blit(f, i * w, 0)
    return out


def splash_frame(frame):
    c = Canvas(128, 64)
    box = rounded_box(0.5, 0.5, 127.5, 63.5, 6)
    c.paint(box, vertical(WHITE, BLUE_PALE, 0, 64))
    c.paint(subtract(box, offset(box, -1.2)), BLUE)
    c.blit(app_icon(40, False), 10, 12)
    # An equaliser whose bars rise and fall once every twelve frames.
    for i in range(6):
        phase = 2 * math.pi * (frame / 12.0 + i / 6.0)
        height = 10 + 14 * (0.5 + 0.5 * math.sin(phase))
        x = 62 + i * 9
        c.paint(rounded_box(x, 52 - height, x + 6, 52, 1.5), vertical(BLUE_LIGHT, BLUE, 18, 52))
    return c


# ---------------------------------------------------------------- dialogs, about box, banner


def dialog_picture(kind, black):
    c = Canvas(32, 32)
    disc = circle(16, 16, 14.5)
    if black:
        c.paint(disc, vertical((0x5A, 0x5A, 0x5A), CHARCOAL, 1, 31))
        ink = WHITE
    else:
        c.paint(disc, vertical(BLUE_LIGHT, BLUE, 1, 31))
        ink = WHITE
    c.paint(ring(16, 16, 14.5, 1.0), with_alpha(WHITE, 0.5))
    if kind == "question":
        c.paint(arc(16, 12.5, 4.6, math.pi * 1.05, math.pi * 2.35, 3.2), ink)
        c.paint(segment(17.0, 16.8, 16, 18.6, 3.2), ink)
        c.paint(circle(16, 24, 2.0), ink)
    else:  # "info": an exclamation mark
        c.paint(segment(16, 8.5, 16, 18.5, 3.6), ink)
        c.paint(circle(16, 24, 2.1), ink)
    return c


def about_background(black):
    w, h = 170, 231
    c = Canvas(w, h)
    frame = rounded_box(0, 0, w, h, 0)
    if black:
        c.paint(frame, vertical((0x3A, 0x3A, 0x3A), (0x0E, 0x0E, 0x0E), 0, h))
        line = with_alpha(WHITE, 0.18)
        glow = with_alpha(WHITE, 0.06)
    else:
        c.paint(frame, vertical(WHITE, BLUE_PALE, 0, h))
        line = with_alpha(BLUE, 0.35)
        glow = with_alpha(BLUE_LIGHT, 0.12)
    # Soft rings behind the icon, then the icon itself.
    for r in (58, 46):
        c.paint(circle(w / 2, 98, r), glow)
    c.blit(app_icon(72, black), (w - 72) // 2, 62)
    # Thin rules under the product name and above the version lines.
    c.paint(segment(16, 34, w - 16, 34, 1.0), line)
    c.paint(segment(16, 158, w - 16, 158, 1.0), line)
    return c


def banner():
    w, h = 214, 65
    c = Canvas(w, h)
    c.paint(rounded_box(0, 0, w, h, 0), vertical(BLUE_LIGHT, BLUE, 0, h))
    for i in range(5):
        c.paint(arc(40, 33, 34 + i * 14, -0.55, 0.55, 2.0), with_alpha(WHITE, 0.22 - i * 0.03))
    c.blit(app_icon(44, False), 12, 10)
    for i in range(9):
        phase = i * 0.9
        height = 12 + 14 * (0.5 + 0.5 * math.sin(phase))
        x = 120 + i * 9
        c.paint(rounded_box(x, 50 - height, x + 5, 50, 1.5), with_alpha(WHITE, 0.85))
    return c


# ---------------------------------------------------------------- main


# ---------------------------------------------------------------- drop-down arrow


def combo_arrow(black):
    c = Canvas(9, 9)
    c.paint(polygon([(0.5, 2.5), (8.5, 2.5), (4.5, 7.0)]), SILVER if black else BLUE)
    return c


# ---------------------------------------------------------------- icon file


def write_ico(canvases, path):
    """Writes a Windows icon file holding the canvases as 32-bit images with a clear mask."""
    images = []
    for c in canvases:
        pixels = bytearray()
        for y in reversed(range(c.h)):  # bottom-up rows
            for x in range(c.w):
                r, g, b, a = c.rgba(x, y)
                pixels += bytes((b, g, r, a))
        mask_row = ((c.w + 31) // 32) * 4
        header = struct.pack("<IiiHHIIiiII", 40, c.w, c.h * 2, 1, 32, 0,
                             len(pixels) + mask_row * c.h, 0, 0, 0, 0)
        images.append(header + bytes(pixels) + bytes(mask_row * c.h))
    out = struct.pack("<HHH", 0, 1, len(images))
    offset_ = 6 + 16 * len(images)
    for c, data in zip(canvases, images):
        out += struct.pack("<BBBBHHII", c.w % 256, c.h % 256, 0, 0, 1, 32, len(data), offset_)
        offset_ += len(data)
    with open(path, "wb") as f:
        f.write(out + b"".join(images))


def write_theme_icons():
    """The blue icon at the sizes the desktop's icon theme takes, installed by the package."""
    os.makedirs(os.path.join(OUT, "..", "icons"), exist_ok=True)
    for n in (48, 64, 128, 256):
        app_icon(n, False).save(os.path.join("..", "icons", f"pelnatro-{n}.png"))


def write_qrc():
    """Lists every picture in resources/pelnatro.qrc under the prefix /pictures."""
    names = sorted(n for n in os.listdir(OUT) if n.endswith(".png"))
    lines = ['<!DOCTYPE RCC>', '<RCC version="1.0">', '    <qresource prefix="/">']
    lines += [f"        <file>pictures/{n}</file>" for n in names]
    lines += ["    </qresource>", "</RCC>", ""]
    with open(os.path.join(OUT, "..", "pelnatro.qrc"), "w") as f:
        f.write("\n".join(lines))


def main():
    os.makedirs(OUT, exist_ok=True)
    for black, skin in ((False, "blue"), (True, "black")):
        app_icon(64, black).save(f"icon-{skin}.png")
        for kind in GLYPHS:
            glyph(kind, black).save(f"glyph-{kind}-{skin}.png")
        for kind in ("playing", "playing-recording"):
            mark(kind, black).save(f"mark-{kind}-{skin}.png")
        for kind in ("question", "info"):
            dialog_picture(kind, black).save(f"dialog-{kind}-{skin}.png")
        about_background(black).save(f"about-{skin}.png")
        combo_arrow(black).save(f"combo-arrow-{skin}.png")
    mark("recording", False).save("mark-recording.png")
    handle(True).save("handle-expanded.png")
    handle(False).save("handle-collapsed.png")
    panel_edge().save("panel-edge.png")
    strip([spinner_frame(i) for i in range(12)], 64, 64).save("busy-strip.png")
    strip([splash_frame(i) for i in range(12)], 128, 64).save("splash-strip.png")
    banner().save("banner.png")
    write_qrc()
    # The black icon as an icon file, put beside the program by the build.
    write_ico([app_icon(n, True) for n in (16, 32, 48)], os.path.join(OUT, "..", "Vista.ico"))
    write_theme_icons()
    print("pictures written to", os.path.normpath(OUT))
    return 0


if __name__ == "__main__":
    sys.exit(main())
