"""The window's own icon (EWMH _NET_WM_ICON) and the icon files its desktop entry names, both as
{size: [ARGB pixel, ...]}, so that a test can see that they are the same pictures."""

import configparser
import glob
import os
from Xlib import Xatom

from png import read_png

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
    _, _, channels, rows = read_png(path)
    assert channels == 4, path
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
