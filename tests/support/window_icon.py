"""The window's own icon (EWMH _NET_WM_ICON) and the icon files its desktop entry names, both as
{size: [ARGB pixel, ...]}, so that a test can see that they are the same pictures."""

import configparser
import glob
import os
import struct
import zlib

from Xlib import Xatom

APP_ID = "example.c_seed_2610075d.Project1"


def icon_images(session, window):
    """_NET_WM_ICON: width, height and width x height ARGB cardinals, one image after another."""
    data = session.property(window, "_NET_WM_ICON", Xatom.CARDINAL)
    images, at = {}, 0
    while data is not None and at + 2 <= len(data):
        width, height = data[at], data[at + 1]
        assert width == height, "a %d x %d icon" % (width, height)
        images[width] = [int(v) & 0xffffffff for v in data[at + 2:at + 2 + width * height]]
        at += 2 + width * height
    return images


def png_pixels(path):
    """An 8-bit RGBA, non-interlaced PNG as ARGB values, row after row."""
    with open(path, "rb") as file:
        data = file.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path
    at, compressed = 8, b""
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert (depth, colour, interlace) == (8, 6, 0), path
        elif kind == b"IDAT":
            compressed += body
        at += 12 + length
    raw, stride, rows = zlib.decompress(compressed), width * 4, []
    previous = bytearray(stride)
    for y in range(height):
        line = raw[y * (stride + 1):(y + 1) * (stride + 1)]
        kind, row = line[0], bytearray(line[1:])
        for x in range(stride):
            left = row[x - 4] if x >= 4 else 0
            up, corner = previous[x], previous[x - 4] if x >= 4 else 0
            if kind == 1:
                row[x] = (row[x] + left) & 0xff
            elif kind == 2:
                row[x] = (row[x] + up) & 0xff
            elif kind == 3:
                row[x] = (row[x] + (left + up) // 2) & 0xff
            elif kind == 4:
                guess = left + up - corner
                nearest = min((abs(guess - left), 0, left), (abs(guess - up), 1, up),
                              (abs(guess - corner), 2, corner))[2]
                row[x] = (row[x] + nearest) & 0xff
        rows.append(row)
        previous = row
    return [a << 24 | r << 16 | g << 8 | b for row in rows
            for r, g, b, a in zip(row[0::4], row[1::4], row[2::4], row[3::4])]


def desktop_icon_images(root):
    """The PNG icons of the name the installed desktop entry's Icon key gives, by size."""
    entry = configparser.ConfigParser(interpolation=None)
    entry.optionxform = str
    entry.read(os.path.join(root, "usr/share/applications/%s.desktop" % APP_ID))
    name = entry["Desktop Entry"]["Icon"]
    images = {}
    for path in glob.glob(os.path.join(root, "usr/share/icons/hicolor/*/apps/%s.png" % name)):
        size = int(path.split("/")[-3].split("x")[0])
        images[size] = png_pixels(path)
    return images
