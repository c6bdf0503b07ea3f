#!/usr/bin/env python3
"""Draws the Velmoran mark: a white speech bubble holding a "V", on a rounded violet square.

Every image is a PNG (8-bit RGBA, not interlaced, only IHDR/IDAT/IEND chunks). Writes
app/windows/velmoran-chat.ico (the executable's icon: 16, 20, 24, 32, 40, 48, 64 and 256 px, stored
as they are: 20 and 40 are the small and large icons at 125 %) and the packaging icons that app.json names in app/icons/: 32x32.png, 128x128.png,
128x128@2x.png, icon.ico and icon.icns; and for Linux the hicolor theme's icons
(app/linux/icons/hicolor/<N>x<N>/apps/com.velmoran.chat.png) and the window's own icon as raw RGBA
(app/linux/window-icon-64.rgba, for a program that is not installed). Run it from the repository
root after changing the artwork.
"""
import math
import struct
import sys
import zlib
from pathlib import Path

TOP = (0x7A, 0x5C, 0xFF)
BOTTOM = (0x4B, 0x2F, 0xD6)
WHITE = (0xFF, 0xFF, 0xFF)
SAMPLES = 4  # per axis, for anti-aliasing


def rounded_box(x, y, cx, cy, hw, hh, r):
    """Signed distance to a rounded rectangle (negative inside)."""
    qx = abs(x - cx) - hw + r
    qy = abs(y - cy) - hh + r
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    return outside + min(max(qx, qy), 0.0) - r


def segment(x, y, ax, ay, bx, by):
    px, py, dx, dy = x - ax, y - ay, bx - ax, by - ay
    t = max(0.0, min(1.0, (px * dx + py * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - dx * t, py - dy * t)


def in_triangle(x, y, a, b, c):
    def side(p, q):
        return (x - q[0]) * (p[1] - q[1]) - (p[0] - q[0]) * (y - q[1])
    d1, d2, d3 = side(a, b), side(b, c), side(c, a)
    neg = d1 < 0 or d2 < 0 or d3 < 0
    pos = d1 > 0 or d2 > 0 or d3 > 0
    return not (neg and pos)


def sample(x, y):
    """Colour and coverage at a point of the unit square (0..1)."""
    if rounded_box(x, y, 0.5, 0.5, 0.5, 0.5, 0.22) > 0:
        return None
    bubble = rounded_box(x, y, 0.5, 0.46, 0.32, 0.25, 0.14) <= 0 or in_triangle(
        x, y, (0.26, 0.62), (0.42, 0.68), (0.22, 0.84))
    if bubble:
        v = min(segment(x, y, 0.36, 0.33, 0.5, 0.6), segment(x, y, 0.5, 0.6, 0.64, 0.33))
        if v <= 0.055:
            return BOTTOM
        return WHITE
    t = y
    return tuple(round(TOP[i] + (BOTTOM[i] - TOP[i]) * t) for i in range(3))


def render(size):
    rows = []
    for py in range(size):
        row = bytearray()
        for px in range(size):
            r = g = b = a = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    c = sample((px + (sx + 0.5) / SAMPLES) / size, (py + (sy + 0.5) / SAMPLES) / size)
                    if c is not None:
                        r, g, b, a = r + c[0], g + c[1], b + c[2], a + 1
            n = SAMPLES * SAMPLES
            if a:
                row += bytes((round(r / a), round(g / a), round(b / a), round(255 * a / n)))
            else:
                row += bytes(4)
        rows.append(bytes(row))
    return rows


def png(size, rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    raw = b"".join(b"\x00" + row for row in rows)
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA, not interlaced
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def ico(images):
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in images:
        dim = 0 if size == 256 else size
        out += struct.pack("<BBBBHHII", dim, dim, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return out + b"".join(data for _, data in images)


def icns(images):
    kinds = {16: b"icp4", 32: b"icp5", 64: b"icp6", 128: b"ic07", 256: b"ic08", 512: b"ic09"}
    body = b"".join(kinds[size] + struct.pack(">I", 8 + len(data)) + data for size, data in images)
    return b"icns" + struct.pack(">I", 8 + len(body)) + body


def main():
    root = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(".")
    rendered = {size: render(size) for size in (16, 20, 24, 32, 40, 48, 64, 128, 256, 512)}
    drawn = {size: png(size, rows) for size, rows in rendered.items()}
    exe_icon = ico([(size, drawn[size]) for size in (16, 20, 24, 32, 40, 48, 64, 256)])
    (root / "app/windows/velmoran-chat.ico").write_bytes(exe_icon)
    icons = root / "app/icons"
    (icons / "32x32.png").write_bytes(drawn[32])
    (icons / "128x128.png").write_bytes(drawn[128])
    (icons / "128x128@2x.png").write_bytes(drawn[256])
    (icons / "icon.ico").write_bytes(exe_icon)
    (icons / "icon.icns").write_bytes(icns([(size, drawn[size]) for size in (16, 32, 64, 128, 256, 512)]))
    linux = root / "app/linux"
    for size in (16, 24, 32, 48, 64, 128, 256, 512):
        data = drawn[size]
        folder = linux / f"icons/hicolor/{size}x{size}/apps"
        folder.mkdir(parents=True, exist_ok=True)
        (folder / "com.velmoran.chat.png").write_bytes(data)
    (linux / "window-icon-64.rgba").write_bytes(b"".join(rendered[64]))


if __name__ == "__main__":
    main()
