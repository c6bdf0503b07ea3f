#!/usr/bin/python3
"""Writes two icon files in the old bitmap form, for the default-icon loader's other paths:
   noalpha.ico: 32x32 at 32 bits with every alpha 0 (the left half opaque by its mask, red)
   mono.ico:    32x32 monochrome (1 bit)
Usage: make_test_icons.py <folder>
"""
import struct
import sys
from pathlib import Path


def icon_file(width, height, bits, image):
    header = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", width, height, 2 if bits == 1 else 0, 0, 1, bits, len(image), 22)
    return header + entry + image


def bitmap_header(width, height, bits, colors):
    # The height counts the colour rows and the mask rows.
    return struct.pack("<IiiHHIIiiII", 40, width, height * 2, 1, bits, 0, 0, 0, 0, colors, 0)


def mask(width, height, transparent):
    """1-bit AND mask rows, bottom-up, each padded to 32 bits; 1 = transparent."""
    rows = b""
    for _ in range(height):
        row = 0
        for x in range(width):
            if transparent(x):
                row |= 1 << (31 - x)
        rows += struct.pack(">I", row)
    return rows


def main():
    out = Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    w = h = 32
    pixels = bytes([0, 0, 255, 0]) * (w * h)  # blue, green, red, alpha 0
    noalpha = bitmap_header(w, h, 32, 0) + pixels + mask(w, h, lambda x: x >= w // 2)
    (out / "noalpha.ico").write_bytes(icon_file(w, h, 32, noalpha))
    palette = bytes([0, 0, 0, 0, 255, 255, 255, 0])
    mono = bitmap_header(w, h, 1, 2) + palette + mask(w, h, lambda x: x % 2 == 0) + mask(w, h, lambda x: False)
    (out / "mono.ico").write_bytes(icon_file(w, h, 1, mono))


if __name__ == "__main__":
    main()
