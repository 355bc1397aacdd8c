#!/usr/bin/env python3
"""Writes the program's icon: a blue folder with three bars of falling
length, the largest first, at 16, 32 and 48 pixels, as a Windows .ico of
32-bit images. Usage: make_icon.py OUTPUT.ico"""
import struct
import sys


def pixel(x, y, size):
    """The colour (b, g, r, a) at (x, y), y counted from the top."""
    u, v = x / size, y / size
    # The folder: a tab at the top left, then the body.
    tab = 0.12 <= u <= 0.45 and 0.16 <= v <= 0.28
    body = 0.08 <= u <= 0.92 and 0.24 <= v <= 0.86
    if not (tab or body):
        return (0, 0, 0, 0)
    # Three bars on the body, longest first.
    for top, length in ((0.38, 0.70), (0.54, 0.48), (0.70, 0.26)):
        if top <= v <= top + 0.09 and 0.16 <= u <= 0.16 + length:
            return (255, 255, 255, 255)
    edge = u < 0.10 or u > 0.90 or v > 0.84 or (tab and v < 0.18)
    return (150, 90, 20, 255) if edge else (230, 160, 40, 255)


def image(size):
    """One icon image: BITMAPINFOHEADER, BGRA rows bottom up, AND mask."""
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    rows = bytearray()
    for y in range(size - 1, -1, -1):
        for x in range(size):
            rows += bytes(pixel(x + 0.5, y + 0.5, size))
    mask_row = ((size + 31) // 32) * 4
    return header + bytes(rows) + bytes(mask_row * size)


def main():
    sizes = (16, 32, 48)
    images = [image(size) for size in sizes]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in zip(sizes, images):
        out += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    with open(sys.argv[1], "wb") as f:
        f.write(out + b"".join(images))


if __name__ == "__main__":
    main()
