"""The program as a screen reader sees it: AT-SPI through the accessibility bus, switched on the
way a desktop switches it on (org.a11y.Status IsEnabled on the session bus), and a client of our
own built on Debian's pyatspi."""

import sys
import unittest

from gi.repository import Gio, GLib

from accessibility import TITLE, find_window, start_accessibility
from held_bus import HeldBus
from program import RunningProgram
from xsession import XSession, wait_until

PROGRAM = sys.argv.pop(1)
GOLDEN_LINE = "        ЗОЛОТЫЕ ЧИСЛА: 0,9,10,17,22,34"


def accessibility_bus():
    session = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    [address] = session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress",
                                  None, None, Gio.DBusCallFlags.NONE, 10000, None).unpack()
    flags = (Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
             | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION)
    return Gio.DBusConnection.new_for_address_sync(address, flags, None, None)


# One X session for the whole run: the accessibility registry, started once for the session bus,
# stays with the X display it first met.
session = None


def setUpModule():
    global session, pyatspi
    session = XSession(window_manager="openbox")
    try:
        pyatspi = start_accessibility(session)
    except BaseException:
        session.close()
        raise


def tearDownModule():
    session.close()


class ThroughAtSpi(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.session = session
        cls.program = RunningProgram(session, PROGRAM)
        try:
            cls.window = wait_until(lambda: find_window(cls.program.process), 20,
                                    "the window on the accessibility bus")
        except BaseException:
            cls.program.end()
            raise

    @classmethod
    def tearDownClass(cls):
        cls.program.end()

    def all_of_role(self, role):
        return pyatspi.findAllDescendants(self.window, lambda item: item.getRole() == role)

    def buttons(self):
        return self.all_of_role(pyatspi.ROLE_PUSH_BUTTON)

    def display(self):
        [display] = self.all_of_role(pyatspi.ROLE_STATUS_BAR)
        return display

    def display_text(self):
        return self.display().queryText().getText(0, -1)

    def press(self, name):
        [button] = [b for b in self.buttons() if b.name == name]
        action = button.queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
        action.doAction(names.index("Press"))

    def test_the_window_is_a_frame_named_by_its_title(self):
        self.assertEqual(self.window.name, TITLE)
        self.assertEqual(self.window.getRole(), pyatspi.ROLE_FRAME)

    def test_the_buttons_are_in_a_named_group(self):
        [board] = self.all_of_role(pyatspi.ROLE_PANEL)
        self.assertEqual(board.name, "Numbers")
        self.assertEqual(board.childCount, 37)
        self.assertEqual(self.all_of_role(pyatspi.ROLE_FILLER), [])

    def test_the_display_is_an_enabled_read_only_line(self):
        display = self.display()
        states = display.getState()
        for state in (pyatspi.STATE_ENABLED, pyatspi.STATE_SENSITIVE, pyatspi.STATE_READ_ONLY,
                      pyatspi.STATE_SHOWING):
            self.assertTrue(states.contains(state), pyatspi.stateToString(state))
        for state in (pyatspi.STATE_EDITABLE, pyatspi.STATE_FOCUSABLE):
            self.assertFalse(states.contains(state), pyatspi.stateToString(state))
        self.assertNotIn("EditableText", display.get_interfaces())
        self.assertIn("Text", display.get_interfaces())

    def test_no_client_can_write_the_display(self):
        self.press("17")
        wait_until(lambda: self.display_text() == "17-9-0-23", what="the line of 17")
        red = self.program.red_in_display()
        display = self.display()
        bus = accessibility_bus()
        self.addCleanup(bus.close_sync, None)
        # The display offers no EditableText; a client that calls it anyway changes nothing.
        try:
            reply = bus.call_sync(display.app.bus_name, display.path,
                                  "org.a11y.atspi.EditableText", "SetTextContents",
                                  GLib.Variant("(s)", ("HACKED",)), None, Gio.DBusCallFlags.NONE,
                                  10000, None)
            answer = "answered %r" % (reply.unpack(),)
        except GLib.Error as error:
            answer = "refused: " + error.message
        print("SetTextContents(\"HACKED\") on the display: %s" % answer)
        self.assertIsNone(self.program.process.poll())
        self.assertEqual(self.display_text(), "17-9-0-23")
        self.assertEqual(display.name, "17-9-0-23")
        self.assertEqual(self.program.red_in_display(), red)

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

        def heard(context):
            context.iteration(False)
            return changes
        for name, line in (("17", "17-9-0-23"), ("1", " 1-21-30-12"), ("34", "0-34-22-10")):
            with self.subTest(name):
                del changes[:]
                self.press(name)
                wait_until(lambda: self.display_text() == line, what="the line " + line)
                wait_until(lambda: heard(context), what="a text-changed event for " + name)
        print("display read back through AT-SPI: %r" % self.display_text())

    def test_the_bottom_line_is_readable(self):
        [label] = self.all_of_role(pyatspi.ROLE_LABEL)
        self.assertEqual(label.name, GOLDEN_LINE)


class SessionBusThatAnswersLate(unittest.TestCase):
    """The window works at once while the session bus keeps it waiting; the program joins the
    accessibility bus once the session bus answers."""

    def test_the_window_works_at_once_and_joins_when_the_bus_answers(self):
        held = HeldBus(session.scratch)
        self.addCleanup(held.close)
        env = dict(session.env, DBUS_SESSION_BUS_ADDRESS=held.address)
        program = RunningProgram(session, PROGRAM, env=env)
        self.addCleanup(program.end)
        program.click_number(17)
        wait_until(program.red_in_display, what="the line of 17")
        self.assertTrue(held.accepted, "the program never tried the session bus")
        self.assertIsNone(find_window(program.process))
        held.release()
        window = wait_until(lambda: find_window(program.process), 20,
                            "the window on the accessibility bus")
        self.assertEqual(window.getRole(), pyatspi.ROLE_FRAME)


if __name__ == "__main__":
    unittest.main(verbosity=2)
