"""What a blind user hears: the real screen reader, Orca, on the test's session, its speech
written to its debug log ("SPEECH OUTPUT") instead of a sound device."""

import codecs
import json
import os
import re
import sys
import threading
import unittest

from gi.repository import Gio, GLib

from accessibility import TITLE, prepare_accessibility_services, switch_accessibility_on
from held_bus import HeldBus
from program import RunningProgram
from xsession import XSession, wait_until

PROGRAM = sys.argv.pop(1)


class Orca:
    """Orca with settings of its own and no speech server: it logs what it would say. Its log is
    a terminal, which Python writes line by line, where a file would get its lines in blocks."""

    def __init__(self, session):
        self.session = session
        self.lines = []
        # The test holds the terminal open too: without any writer, reads would fail at once.
        self.terminal, self.log = os.openpty()
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()
        preferences = os.path.join(session.scratch, "orca")
        os.makedirs(preferences)
        # A speech server factory that does not exist: Orca finds no speech server and starts
        # none, and still logs every utterance.
        silent = {"speechServerFactory": "none", "speechFactoryModules": [],
                  "enableBraille": False, "enableSound": False}
        with open(os.path.join(preferences, "user-settings.conf"), "w") as file:
            json.dump({"general": dict(silent, startingProfile=["Default", "default"]),
                       "profiles": {"default": dict(silent, profile=["Default", "default"])},
                       "pronunciations": {}, "keybindings": {}}, file)
        self.errors = open(os.path.join(session.scratch, "orca.err"), "w")
        self.process = session.start(["orca", "--debug-file", os.ttyname(self.log), "-u",
                                      preferences], stderr=self.errors)
        wait_until(self._started, 30, "Orca's start")

    def _started(self):
        if self.process.poll() is not None:
            self.errors.flush()
            with open(self.errors.name) as said:
                raise AssertionError("Orca ended with status %s: %s" % (self.process.returncode,
                                                                        said.read()))
        # Orca's start ends with its greeting, once it listens to the desktop's events (the
        # registry names them in D-Bus form, "Window:Activate:"); its log lines differ between
        # releases, these do not.
        return "Screen reader on." in self.spoken() and any(
            event.lower().rstrip(":") == "window:activate" for _, event in registered_events())

    def _read(self):
        decoder = codecs.getincrementaldecoder("utf-8")(errors="replace")
        while True:
            try:
                chunk = os.read(self.terminal, 65536)
            except OSError:
                return  # Orca has ended and closed the terminal
            if not chunk:
                return
            self.lines.append(decoder.decode(chunk).replace("\r", ""))

    def text(self):
        return "".join(self.lines)

    def spoken(self):
        """Every utterance so far, in order."""
        return re.findall(r"SPEECH OUTPUT: '(.*?)'", self.text())

    def said_since(self, start):
        return self.spoken()[start:]

    def heard_since(self, start):
        """What was said since, in words that Orca 43 and 48 share: Orca 48 ends fewer phrases
        with a full stop, and AT-SPI now names the push button's role "button"."""
        return [said.rstrip(".").replace("push button", "button") for said in self.said_since(start)]

    def end(self):
        status = self.session.end(self.process)
        os.close(self.log)
        self.reader.join(5)
        os.close(self.terminal)
        self.errors.close()
        return status


def registered_events():
    """What AT-SPI clients listen to, as the accessibility bus's registry lists it: Orca has
    started once it listens. Asked on a connection of its own, closed again at once: the test
    joins no application to the bus, which Orca would ask about as it starts."""
    session = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    [address] = session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress",
                                  None, GLib.VariantType("(s)"), Gio.DBusCallFlags.NONE, 10000,
                                  None).unpack()
    flags = (Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
             | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION)
    bus = Gio.DBusConnection.new_for_address_sync(address, flags, None, None)
    try:
        [events] = bus.call_sync("org.a11y.atspi.Registry", "/org/a11y/atspi/registry",
                                 "org.a11y.atspi.Registry", "GetRegisteredEvents", None,
                                 None, Gio.DBusCallFlags.NONE, 10000, None).unpack()
    finally:
        bus.close_sync(None)
    return [(entry[0], entry[1]) for entry in events]


def other_orcas():
    """Orca processes of this user already running (a screen reader the user has on, or another
    test run): Orca refuses to start a second one for the same user."""
    found = []
    for entry in os.listdir("/proc"):
        try:
            with open("/proc/%s/comm" % entry) as comm:
                if comm.read().strip() == "orca" and os.stat("/proc/" + entry).st_uid == os.getuid():
                    found.append(int(entry))
        except (OSError, ValueError):
            continue
    return found


class HeardThroughOrca(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if other_orcas():
            raise unittest.SkipTest("Orca runs for this user already (process %s), and it allows "
                                    "one a user" % other_orcas())
        cls.session = XSession(window_manager="openbox")
        try:
            # The test itself stays off the accessibility bus: a client there that answers no
            # calls would hold up Orca, which asks every application there as it starts.
            os.environ["DISPLAY"] = cls.session.name
            prepare_accessibility_services(cls.session)
            switch_accessibility_on()
            cls.orca = Orca(cls.session)
        except BaseException:
            cls.session.close()
            raise

    @classmethod
    def tearDownClass(cls):
        cls.orca.end()
        cls.session.close()

    def test_activation_focus_and_press(self):
        start = len(self.orca.spoken())
        program = RunningProgram(self.session, PROGRAM)
        self.addCleanup(program.end)

        def heard(utterance, since):
            return lambda: utterance in self.orca.heard_since(since)

        wait_until(heard(TITLE + " frame", start), 20, "the title spoken")
        wait_until(heard("0 button", start), 20, "the first button spoken")
        print("on the window's activation, Orca said: %r" % self.orca.said_since(start))
        for value in range(1, 18):
            mark = len(self.orca.spoken())
            self.session.key("Tab")
            wait_until(heard("%d button" % value, mark), 20, "button %d spoken" % value)
        print("on the focus of 17, Orca said: %r" % self.orca.said_since(mark))
        mark = len(self.orca.spoken())
        self.session.key("space")
        wait_until(lambda: any("17-9-0-23" in said for said in self.orca.said_since(mark)), 20,
                   "the line of 17 spoken")
        print("on Space, Orca said: %r" % self.orca.said_since(mark))

    def test_a_window_active_before_the_session_bus_answers_is_announced_then(self):
        held = HeldBus(self.session.scratch)
        self.addCleanup(held.close)
        start = len(self.orca.spoken())
        program = RunningProgram(self.session, PROGRAM,
                                 env=dict(self.session.env, DBUS_SESSION_BUS_ADDRESS=held.address))
        self.addCleanup(program.end)
        wait_until(lambda: self.session.active_window() == program.window.id, 20,
                   "the window active")
        self.assertEqual(self.orca.said_since(start), [])
        held.release()
        wait_until(lambda: TITLE + " frame" in self.orca.heard_since(start), 20,
                   "the title spoken")
        wait_until(lambda: "0 button" in self.orca.heard_since(start), 20,
                   "the first button spoken")
        print("once the session bus answered, Orca said: %r" % self.orca.said_since(start))


if __name__ == "__main__":
    unittest.main(verbosity=2)
