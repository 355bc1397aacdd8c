#!/usr/bin/env python3
"""Writes the program's icon for Windows: the folder with bars of falling
length that the Linux icon shows, at 16, 32 and 48 pixels, as an .ico of
32-bit images. Usage: make_icon.py OUTPUT.ico"""
import struct
import sys
import zlib


# The shapes on a 128-unit square, front to back, as the Linux icon
# (data/appdu.svg) draws them: a folder whose contents are bars, largest
# first. Colours are (r, g, b).
BARS = [((24, 52, 80, 10), (0xC0, 0x39, 0x2B)), ((24, 68, 56, 10), (0xE6, 0x7E, 0x22)),
        ((24, 84, 34, 10), (0x27, 0xAE, 0x60)), ((24, 100, 18, 4), (0x29, 0x80, 0xB9))]
FRONT = ((10, 40, 108, 70), (0xF6, 0xC3, 0x5B))
BACK = (0xE8, 0xA3, 0x3D)


def inside(rect, x, y):
    left, top, width, height = rect
    return left <= x < left + width and top <= y < top + height


def in_back(x, y):
    """The folder's back with its tab: (10,22) to (46,22), down to (56,32), on to (118,32), to (118,112)."""
    if not (10 <= x < 118 and 22 <= y < 112):
        return False
    if y >= 32:
        return True
    return x < 46 + (y - 22)  # the tab's slanted edge


def colour(x, y):
    for rect, rgb in BARS:
        if inside(rect, x, y):
            return rgb
    if inside(FRONT[0], x, y):
        return FRONT[1]
    if in_back(x, y):
        return BACK
    return None


def pixel(x, y, size):
    """The colour (b, g, r, a) of pixel (x, y), y counted from the top,
    averaged over 4 x 4 samples."""
    samples = 4
    r = g = b = hits = 0
    for i in range(samples):
        for j in range(samples):
            found = colour((x + (i + 0.5) / samples) * 128 / size, (y + (j + 0.5) / samples) * 128 / size)
            if found:
                r, g, b, hits = r + found[0], g + found[1], b + found[2], hits + 1
    if hits == 0:
        return (0, 0, 0, 0)
    return (b // hits, g // hits, r // hits, 255 * hits // (samples * samples))


def image(size):
    """One icon image: BITMAPINFOHEADER, BGRA rows bottom up, AND mask."""
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    rows = bytearray()
    for y in range(size - 1, -1, -1):
        for x in range(size):
            rows += bytes(pixel(x, y, size))
    mask_row = ((size + 31) // 32) * 4
    return header + bytes(rows) + bytes(mask_row * size)


def png_image(size):
    """The image as a PNG, as icons hold their 256 px image: a bitmap that
    size would be a quarter of a megabyte."""
    raw = bytearray()
    for y in range(size):
        raw.append(0)  # no filter
        for x in range(size):
            blue, green, red, alpha = pixel(x, y, size)
            raw += bytes((red, green, blue, alpha))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) +
            chunk(b"IEND", b""))


def main():
    sizes = (16, 32, 48, 256)
    images = [image(size) if size < 256 else png_image(size) for size in sizes]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in zip(sizes, images):
        # A width and height of 256 are written as 0.
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    with open(sys.argv[1], "wb") as f:
        f.write(out + b"".join(images))


if __name__ == "__main__":
    main()
