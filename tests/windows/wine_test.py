"""The Windows program under Wine, on a real X server with openbox: the tests built for Windows,
the black-box driver that checks the running program from outside, and the screen's pixels and
the window's state as the X side sees them."""

import os
import sys
import time
import unittest

from Xlib import X

from program import (BLUE, CLIENT, DISPLAY_STRIP, LABEL, LINES, RED, STRIP_BACKGROUND,
                     RunningProgram, button_rect, face_of)
from random_input import KEYS, RandomInput
from wine import WineSessionTestCase
from xsession import wait_until

PROGRAM, DRIVER, *WINDOWS_TESTS = sys.argv[1:]
del sys.argv[1:]
RANDOM_EVENTS = int(os.environ.get("PROJECT1_WINE_RANDOM_EVENTS", "5000"))
RANDOM_SEED = int(os.environ.get("PROJECT1_RANDOM_SEED", str(time.time_ns() % 1000000)))


class WindowsProgramUnderWine(WineSessionTestCase):
    def start(self):
        program = RunningProgram(self.session, ["wine", PROGRAM], env=self.wine.env)
        self.addCleanup(program.end)
        return program

    def close_through_the_window_manager(self, program):
        self.session.client_message(program.window, "_NET_CLOSE_WINDOW", [X.CurrentTime, 2])
        self.assertEqual(program.process.wait(20), 0)

    def test_windows_builds_of_the_unit_tests_pass(self):
        for test in WINDOWS_TESTS:
            with self.subTest(os.path.basename(test)):
                result = self.wine.run(test)
                self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_driver_checks_the_running_program_from_outside(self):
        program = self.start()
        result = self.wine.run(DRIVER)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        print(result.stdout.strip().splitlines()[-2])
        self.close_through_the_window_manager(program)

    def test_screen_shows_the_exact_colours_and_the_window_stays_above(self):
        program = self.start()
        self.assertEqual(self.session.geometry(program.window)[2:], CLIENT)
        self.assertIn("_NET_WM_STATE_ABOVE", self.session.atoms(program.window, "_NET_WM_STATE"))

        shot, left, top = program.shot()
        for value in range(37):
            x, y, width, height = button_rect(value)
            for px, py in ((x + 4, y + 4), (x + width - 5, y + height - 5)):
                with self.subTest(value=value, point=(px, py)):
                    self.assertEqual(shot.pixel(left + px, top + py), face_of(value))
        x, y, width, height = DISPLAY_STRIP
        self.assertEqual(shot.pixel(left + x + 4, top + y + 4), STRIP_BACKGROUND)
        self.assertEqual(shot.pixel(left + x + width - 2, top + y + height - 2), STRIP_BACKGROUND)
        self.assertEqual(shot.count(RED, left + x, top + y, width, height), 0)
        x, y, width, height = LABEL
        self.assertGreater(shot.count(BLUE, left + x, top + y, CLIENT[0], height), 200)

        program.click_number(17)
        red = wait_until(program.red_in_display, what="red text after a click on 17")
        print("Wine window: faces exact, %d red pixels after a click on 17" % red)
        self.close_through_the_window_manager(program)

    def test_random_input_stream(self):
        program = self.start()
        left, top, width, height = self.session.geometry(program.window)

        def inside(r):
            return left + r.randrange(width), top + r.randrange(height)

        # F10 would open the window menu, where a random Enter may choose Close.
        stream = RandomInput(self.session.display, RANDOM_SEED, [k for k in KEYS if k != "F10"])
        print("random input under Wine: %d events, seed %d" % (RANDOM_EVENTS, RANDOM_SEED))
        seen = set()
        while stream.count < RANDOM_EVENTS:
            stream.stream(500, inside, inside)
            self.assertIsNone(program.process.poll(), "it died after %d events, seed %d"
                              % (stream.count, RANDOM_SEED))
            shown = self.wine.run(DRIVER, "--print-display")
            self.assertEqual(shown.returncode, 0, shown.stdout + shown.stderr)
            text = shown.stdout.rstrip("\r\n")
            self.assertIn(text, [""] + LINES, "after %d events, seed %d" % (stream.count, RANDOM_SEED))
            seen.add(text)
        self.assertEqual(self.session.geometry(program.window)[2:], CLIENT)
        print("events sent %d, lines seen %d" % (stream.count, len(seen)))
        self.close_through_the_window_manager(program)


if __name__ == "__main__":
    unittest.main(verbosity=2)
