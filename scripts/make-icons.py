#!/usr/bin/env python3
"""Draws the program's icon: the board in miniature (the display strip, the tall green zero and
three rows of orange and grey buttons) as SVG, as PNG in the usual sizes and as a Windows ICO.
The ICO holds its images as PNG, as Windows reads them since Vista.
The drawing is a few rectangles on a 32-unit grid; run this again after changing them."""

import os
import struct
import sys
import zlib

FACE = (212, 208, 200)
EDGE = (64, 64, 64)
STRIP = (192, 255, 255)
RED = (255, 0, 0)
GREEN = (0, 255, 0)
ORANGE = (255, 128, 0)
GREY = (128, 128, 128)

# (left, top, right, bottom) on the 32-unit grid, painted in order.
RECTS = [((0, 2, 32, 30), EDGE), ((1, 3, 31, 29), FACE), ((3, 5, 29, 11), STRIP),
         ((9, 7, 23, 9), RED), ((3, 13, 8, 27), GREEN)]
for row, colours in enumerate(((ORANGE, GREY, ORANGE), (GREY, ORANGE, GREY),
                               (ORANGE, GREY, ORANGE))):
    for column, colour in enumerate(colours):
        left, top = 10 + 7 * column, 13 + 5 * row
        RECTS.append(((left, top, left + 5, top + 4), colour))

PNG_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
ICO_SIZES = (16, 24, 32, 48, 256)


def render(size):
    """Rows of (red, green, blue, alpha), each pixel sampled 4 x 4 times."""
    samples = 4
    scale = size / 32
    pixels = []
    for y in range(size):
        row = []
        for x in range(size):
            total = [0, 0, 0, 0]
            for sy in range(samples):
                for sx in range(samples):
                    px = (x + (sx + 0.5) / samples) / scale
                    py = (y + (sy + 0.5) / samples) / scale
                    colour = None
                    for (left, top, right, bottom), fill in RECTS:
                        if left <= px < right and top <= py < bottom:
                            colour = fill
                    if colour:
                        total = [t + c for t, c in zip(total, colour + (255,))]
            count = samples * samples
            alpha = total[3] / count
            if alpha:
                rgb = [round(t * 255 / total[3]) for t in total[:3]]
                row.append((*rgb, round(alpha)))
            else:
                row.append((0, 0, 0, 0))
        pixels.append(row)
    return pixels


def png(pixels):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(
            ">I", zlib.crc32(kind + data) & 0xffffffff)
    size = len(pixels)
    raw = b"".join(b"\0" + bytes(v for p in row for v in p) for row in pixels)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def ico(images):
    entries, data = b"", b""
    offset = 6 + 16 * len(images)
    for size, image in images:
        entries += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(image), offset)
        data += image
        offset += len(image)
    return struct.pack("<HHH", 0, 1, len(images)) + entries + data


def svg():
    shapes = "\n".join(
        '  <rect x="%d" y="%d" width="%d" height="%d" fill="#%02x%02x%02x"/>' % (
            left, top, right - left, bottom - top, *colour)
        for (left, top, right, bottom), colour in RECTS)
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 32 32">\n'
            + shapes + "\n</svg>\n")


def main(folder):
    rendered = {size: render(size) for size in sorted(set(PNG_SIZES) | set(ICO_SIZES))}
    with open(os.path.join(folder, "project1.svg"), "w") as file:
        file.write(svg())
    for size in PNG_SIZES:
        path = os.path.join(folder, "hicolor", "%dx%d" % (size, size), "apps")
        os.makedirs(path, exist_ok=True)
        with open(os.path.join(path, "project1.png"), "wb") as file:
            file.write(png(rendered[size]))
    images = [(size, png(rendered[size])) for size in ICO_SIZES]
    with open(os.path.join(folder, "project1.ico"), "wb") as file:
        file.write(ico(images))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else
         os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "window", "icons"))
