"""The program as a screen reader sees it: AT-SPI through the accessibility bus, switched on the
way a desktop switches it on (org.a11y.Status IsEnabled on the session bus), and a client of our
own built on Debian's pyatspi."""

import os
import sys
import time
import unittest
import warnings

from gi.repository import GLib

from accessibility import switch_accessibility_on
from program import RunningProgram
from xsession import XSession, wait_until

PROGRAM = sys.argv.pop(1)
TITLE = "KORVEX-DUVIDU RIVOVIV"
GOLDEN_LINE = "        ЗОЛОТЫЕ ЧИСЛА: 0,9,10,17,22,34"


class ThroughAtSpi(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.session = XSession(window_manager="openbox")
        try:
            os.environ["DISPLAY"] = cls.session.name
            switch_accessibility_on()
            # pyatspi still calls the older names of libatspi's functions.
            warnings.filterwarnings("ignore", category=DeprecationWarning)
            warnings.filterwarnings("ignore", category=ImportWarning)
            global pyatspi
            import pyatspi
            cls.program = RunningProgram(cls.session, PROGRAM)
            cls.window = wait_until(cls.find_window, 20, "the window on the accessibility bus")
        except BaseException:
            cls.session.close()
            raise

    @classmethod
    def tearDownClass(cls):
        cls.program.end()
        cls.session.close()

    @classmethod
    def find_window(cls):
        for application in pyatspi.Registry.getDesktop(0):
            if application is None or application.name != "Project1":
                continue
            for window in application:
                if window is not None and window.name == TITLE:
                    return window
        return None

    def all_of_role(self, role):
        return pyatspi.findAllDescendants(self.window, lambda item: item.getRole() == role)

    def buttons(self):
        return self.all_of_role(pyatspi.ROLE_PUSH_BUTTON)

    def display(self):
        [display] = self.all_of_role(pyatspi.ROLE_TEXT)
        return display

    def display_text(self):
        return self.display().queryText().getText(0, -1)

    def press(self, name):
        [button] = [b for b in self.buttons() if b.name == name]
        action = button.queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
        action.doAction(names.index("Press"))

    def test_the_window_is_named_by_its_title(self):
        self.assertEqual(self.window.name, TITLE)

    def test_the_37_buttons_are_named_by_their_numbers_and_can_be_pressed(self):
        buttons = self.buttons()
        self.assertEqual([b.name for b in buttons], [str(v) for v in range(37)])
        for button in buttons:
            action = button.queryAction()
            self.assertIn("Press", [action.getName(i) for i in range(action.nActions)], button.name)

    def test_pressing_shows_the_line_and_tells_listeners(self):
        changes = []

        def on_change(event):
            if event.source == self.display():
                changes.append(event.type)

        pyatspi.Registry.registerEventListener(on_change, "object:text-changed")
        self.addCleanup(pyatspi.Registry.deregisterEventListener, on_change, "object:text-changed")
        context = GLib.MainContext.default()
        for name, line in (("17", "17-9-0-23"), ("1", " 1-21-30-12"), ("34", "0-34-22-10")):
            with self.subTest(name):
                del changes[:]
                self.press(name)
                wait_until(lambda: self.display_text() == line, what="the line " + line)
                deadline = time.monotonic() + 5
                while not changes and time.monotonic() < deadline:
                    context.iteration(False)
                    time.sleep(0.01)
                self.assertTrue(changes, "no text-changed event for " + name)
        print("display read back through AT-SPI: %r" % self.display_text())

    def test_the_bottom_line_is_readable(self):
        [label] = self.all_of_role(pyatspi.ROLE_LABEL)
        self.assertEqual(label.name, GOLDEN_LINE)


if __name__ == "__main__":
    unittest.main(verbosity=2)
