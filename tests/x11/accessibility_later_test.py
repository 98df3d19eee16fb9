"""Accessibility switched on while the program runs, as when the user starts a screen reader
after the program: the program joins the accessibility bus then. A session of its own, where
nothing has switched accessibility on before."""

import sys
import unittest

from accessibility import find_window, start_accessibility, switch_accessibility_on
from program import RunningProgram
from xsession import XSession, wait_until

PROGRAM = sys.argv.pop(1)


class SwitchedOnLater(unittest.TestCase):
    def test_the_program_joins_when_accessibility_is_switched_on(self):
        with XSession(window_manager="openbox") as session:
            program = RunningProgram(session, PROGRAM)
            self.addCleanup(program.end)
            program.click_number(17)
            wait_until(program.red_in_display, what="the line of 17")
            # Our client starts the accessibility bus, without switching accessibility on.
            pyatspi = start_accessibility(session, switch_on=False)
            self.assertIsNone(find_window(program.process))
            switch_accessibility_on()
            window = wait_until(lambda: find_window(program.process), 20,
                                "the window on the accessibility bus")
            self.assertEqual(window.getRole(), pyatspi.ROLE_FRAME)


if __name__ == "__main__":
    unittest.main(verbosity=2)
