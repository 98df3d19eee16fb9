"""The display's line stands at the same height in the Linux program and in the Windows program
under Wine: the native single-line field draws it from the top of the strip, and so does the
Linux build."""

import sys
import unittest

from program import DISPLAY_STRIP, LINES, RED, RunningProgram
from wine import WineSessionTestCase
from xsession import wait_until

LINUX_PROGRAM, WINDOWS_PROGRAM = sys.argv[1:3]
del sys.argv[1:]


def red_rows(program):
    """The first and the last row of the display strip that hold red ink, in client pixels."""
    shot, left, top = program.shot()
    x, y, width, height = DISPLAY_STRIP
    rows = [row for row in range(y, y + height)
            if shot.count(RED, left + x, top + row, width, 1)]
    return (rows[0], rows[-1]) if rows else None


class DisplayLineAlike(WineSessionTestCase):
    def rows_after_clicks(self, argv, env, values):
        program = RunningProgram(self.session, argv, env=env)
        try:
            rows = {}
            for value in values:
                program.click_number(value)
                rows[value] = wait_until(lambda: red_rows(program) if program.red_in_display()
                                         else None, what="the line of %d" % value)
            return rows
        finally:
            program.end()

    def test_red_ink_starts_on_the_same_row_in_both_builds(self):
        values = (17, 1, 34)
        linux = self.rows_after_clicks([LINUX_PROGRAM], self.session.env, values)
        windows = self.rows_after_clicks(["wine", WINDOWS_PROGRAM], self.wine.env, values)
        for value in values:
            with self.subTest(line=LINES[value]):
                print("line %r: red rows %s on Linux, %s under Wine"
                      % (LINES[value], linux[value], windows[value]))
                self.assertLessEqual(abs(linux[value][0] - windows[value][0]), 1)


if __name__ == "__main__":
    unittest.main(verbosity=2)
