"""Poor and hostile desktops: no faces the program knows, a screen smaller than the window, an X
server that goes away under the running program, one that never answers, no display at all, and
standard streams closed at start. The program either works
or ends at once with one clear line on standard error and a non-zero status; it never hangs and
never dies by a signal. (No window manager, and one without EWMH, are in always_on_top_test.)"""

import os
import socket
import subprocess
import sys
import tempfile
import time
import unittest

from Xlib import X

from held_bus import HeldBus
from program import BLUE, CLIENT, LABEL, RunningProgram, button_rect, face_of
from xsession import XSession, wait_until

PROGRAM = sys.argv.pop(1)
# Fonts of another family than every face the program asks for by name.
OTHER_FONTS = "/usr/share/fonts/opentype/urw-base35"


def works(test, session, program=PROGRAM, **options):
    """Starts the program, clicks 17 and sees its line, then closes it: status 0."""
    program = RunningProgram(session, program, **options)
    test.addCleanup(program.end)
    test.assertEqual(session.geometry(program.window)[2:], CLIENT)
    program.click_number(17)
    wait_until(program.red_in_display, what="the line of 17")
    session.client_message(program.window, "_NET_CLOSE_WINDOW", [X.CurrentTime, 2])
    test.assertEqual(program.process.wait(10), 0)
    return program


class FontsOfAnotherFamilyOnly(unittest.TestCase):
    def test_the_board_shows_and_works(self):
        with XSession(window_manager="openbox") as session:
            config = os.path.join(session.scratch, "fonts.conf")
            with open(config, "w") as file:
                file.write('<?xml version="1.0"?>\n<!DOCTYPE fontconfig SYSTEM "fonts.dtd">\n'
                           '<fontconfig><dir>%s</dir><cachedir>%s</cachedir></fontconfig>\n'
                           % (OTHER_FONTS, os.path.join(session.scratch, "font-cache")))
            env = dict(session.env, FONTCONFIG_FILE=config)
            program = RunningProgram(session, PROGRAM, env=env)
            self.addCleanup(program.end)
            shot, left, top = program.shot()
            for value in (0, 17, 36):
                x, y, _, _ = button_rect(value)
                self.assertEqual(shot.pixel(left + x + 4, top + y + 4), face_of(value))
            x, y, width, height = LABEL
            self.assertGreater(shot.count(BLUE, left + x, top + y, CLIENT[0], height), 200)
            program.click_number(17)
            wait_until(program.red_in_display, what="the line of 17")
            session.client_message(program.window, "_NET_CLOSE_WINDOW", [X.CurrentTime, 2])
            self.assertEqual(program.process.wait(10), 0)


class ScreenSmallerThanTheWindow(unittest.TestCase):
    def test_the_window_keeps_its_size_and_works(self):
        with XSession(screen="640x200", window_manager="openbox") as session:
            works(self, session)


class XServerGoesAway(unittest.TestCase):
    def test_the_program_ends_at_once_with_one_line(self):
        session = XSession(window_manager=None)
        try:
            program = RunningProgram(session, PROGRAM)
            session.end(session.server)
            status = program.process.wait(10)
            said = program.process.stderr.read().decode(errors="replace").strip().splitlines()
        finally:
            session.close()
        self.assertGreater(status, 0, "ended by a signal or with success: %s" % status)
        self.assertEqual(len(said), 1, said)
        self.assertIn("X11", said[0])
        print("when the X server goes away: status %d, %r" % (status, said[0]))


class StandardStreamsClosed(unittest.TestCase):
    """Whoever starts the program may have closed its standard streams; XDG_RUNTIME_DIR unset
    makes Qt write a warning to standard error at start, which must not end up anywhere else."""

    def test_the_window_shows_and_works(self):
        cases = {
            "standard error closed": "exec 2>&-",
            "all three closed": "exec 0<&- 1>&- 2>&-",
        }
        with XSession(window_manager="openbox") as session:
            env = {k: v for k, v in session.env.items() if k != "XDG_RUNTIME_DIR"}
            for name, closing in cases.items():
                with self.subTest(name):
                    # exec keeps the shell's process id, by which the window is found.
                    works(self, session, env=env,
                          program=["/bin/sh", "-c", closing + '; exec "$0"', PROGRAM])


class SessionBusThatDoesNotServe(unittest.TestCase):
    """The window needs nothing of the session bus: it appears and works whatever the bus does."""

    def test_the_window_shows_and_works(self):
        with XSession(window_manager="openbox") as session:
            wedged = HeldBus(session.scratch)
            self.addCleanup(wedged.close)
            refusing = os.path.join(session.scratch, "refusing-bus")
            unheard = socket.socket(socket.AF_UNIX)
            unheard.bind(refusing)
            unheard.close()
            absent = {k: v for k, v in session.env.items() if k != "DBUS_SESSION_BUS_ADDRESS"}
            cases = {
                "a bus that accepts and never answers": dict(
                    session.env, DBUS_SESSION_BUS_ADDRESS=wedged.address),
                "a bus that refuses": dict(
                    session.env, DBUS_SESSION_BUS_ADDRESS="unix:path=" + refusing),
                "no bus": absent,
            }
            for name, env in cases.items():
                with self.subTest(name):
                    program = works(self, session, env=env)
                    said = program.process.stderr.read().decode(errors="replace")
                    self.assertEqual(said, "")
                # Qt's desktop themes there listen to the session bus for setting changes.
                for desktop in ("GNOME", "KDE"):
                    with self.subTest(name, desktop=desktop):
                        works(self, session, env=dict(env, XDG_CURRENT_DESKTOP=desktop))
            self.assertTrue(wedged.accepted, "the program never tried the wedged bus")


def silent_x_display():
    """A display of its own that accepts connections and never answers: a listening socket in
    the abstract namespace where clients look for display N first, N free by the X servers' own
    lock file. Gives the display's name and a function that frees it."""
    for number in range(1000, 2000):
        lock = "/tmp/.X%d-lock" % number
        try:
            descriptor = os.open(lock, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o444)
        except FileExistsError:
            continue
        os.write(descriptor, b"%10d\n" % os.getpid())
        os.close(descriptor)
        listener = socket.socket(socket.AF_UNIX)
        try:
            listener.bind("\0/tmp/.X11-unix/X%d" % number)
        except OSError:
            listener.close()
            os.unlink(lock)
            continue
        listener.listen(8)

        def free():
            listener.close()
            os.unlink(lock)
        return ":%d" % number, free
    raise RuntimeError("no free display number")


class NoDisplay(unittest.TestCase):
    def run_without(self, **env):
        environment = {k: v for k, v in os.environ.items()
                       if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
        environment.update(env)
        with tempfile.TemporaryDirectory() as folder:
            environment.update(HOME=folder, XDG_RUNTIME_DIR=folder)
            return subprocess.run([PROGRAM], env=environment, capture_output=True, text=True,
                                  timeout=20)

    def test_a_clear_message_and_status_1(self):
        cases = {
            "DISPLAY unset": ({}, "DISPLAY is not set"),
            "DISPLAY pointing nowhere": ({"DISPLAY": ":4321"}, 'cannot connect to the X display ":4321"'),
            "DISPLAY malformed": ({"DISPLAY": "nowhere"}, 'cannot connect to the X display "nowhere"'),
        }
        for name, (env, message) in cases.items():
            with self.subTest(name):
                result = self.run_without(**env)
                lines = result.stderr.splitlines()
                self.assertEqual(result.returncode, 1)
                self.assertEqual(len(lines), 1, lines)
                self.assertTrue(lines[0].startswith("project1: "), lines)
                self.assertIn(message, lines[0])
                self.assertEqual(result.stdout, "")

    def test_an_x_server_that_never_answers(self):
        display, free = silent_x_display()
        self.addCleanup(free)
        started = time.monotonic()
        result = self.run_without(DISPLAY=display)
        waited = time.monotonic() - started
        lines = result.stderr.splitlines()
        self.assertEqual(result.returncode, 1)
        self.assertEqual(lines, ['project1: cannot connect to the X display "%s": it does not '
                                 'answer' % display])
        print("an X server that never answers: %r after %.1f s" % (lines[0], waited))


if __name__ == "__main__":
    unittest.main(verbosity=2)
