#!/usr/bin/env python3
"""Takes the README's pictures from the real programs: the Linux window and the Windows program
under Wine, each on a private Xvfb with openbox, its window with openbox's frame, a number
clicked so the display shows its line. Written as small PNGs; run by scripts/screenshots."""

import os
import struct
import subprocess
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "support"))

from Xlib import X  # noqa: E402
from Xlib.ext import xtest  # noqa: E402

from program import RunningProgram  # noqa: E402
from xsession import XSession, wait_until  # noqa: E402

CLICKED = 17


def png(width, height, rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(
            ">I", zlib.crc32(kind + data) & 0xffffffff)
    raw = b"".join(b"\0" + row for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def frame_of(session, window):
    """The window manager's frame around a client: its ancestor just below the root."""
    while True:
        parent = window.query_tree().parent
        if parent == session.root:
            return window
        window = parent


def take(session, program, path):
    program.click_number(CLICKED)
    wait_until(lambda: program.red_in_display() > 0, what="the clicked number's line")
    # The pointer away from the buttons, so that none is shown pressed or hovered.
    xtest.fake_input(session.display, X.MotionNotify, x=1000, y=750)
    session.display.sync()
    frame = frame_of(session, program.window)
    geometry = frame.get_geometry()
    origin = frame.translate_coords(session.root, 0, 0)
    width, height = geometry.width, geometry.height
    shot = session.screenshot(-origin.x, -origin.y, width, height)
    rows = [bytes(v for x in range(width) for v in shot.pixel(shot.x + x, shot.y + y))
            for y in range(height)]
    with open(path, "wb") as file:
        file.write(png(width, height, rows))
    print("%s: %d x %d, %d bytes" % (path, width, height, os.path.getsize(path)))


def close(session, program):
    session.client_message(program.window, "_NET_CLOSE_WINDOW", [X.CurrentTime, 2])
    program.process.wait(20)


def main(linux_program, windows_program, folder):
    os.makedirs(folder, exist_ok=True)
    with XSession(screen="1024x768", window_manager="openbox") as session:
        program = RunningProgram(session, linux_program)
        take(session, program, os.path.join(folder, "linux-window.png"))
        close(session, program)

        env = dict(session.env, WINEPREFIX=os.path.join(session.scratch, "wine"), WINEDEBUG="-all",
                   WINEDLLOVERRIDES="mscoree,mshtml=", DBUS_SESSION_BUS_ADDRESS="disabled:")
        subprocess.run(["wineboot", "-i"], env=env, check=True, timeout=180,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            program = RunningProgram(session, ["wine", windows_program], env=env)
            take(session, program, os.path.join(folder, "windows-program.png"))
            close(session, program)
        finally:
            subprocess.run(["wineserver", "-k"], env=env, timeout=30)
            subprocess.run(["wineserver", "-w"], env=env, timeout=30)


if __name__ == "__main__":
    main(*sys.argv[1:4])
