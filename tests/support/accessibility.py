"""Accessibility switched on the way a desktop switches it on: org.a11y.Status IsEnabled set on
the session bus, which starts the accessibility bus and tells toolkits to join it; and the
program's window as a client of our own, built on Debian's pyatspi, finds it there."""

import os
import warnings

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

TITLE = "KORVEX-DUVIDU RIVOVIV"


def prepare_accessibility_services(session):
    """The accessibility bus's launcher, which the session bus starts on demand, works for this
    session alone: its bus socket in the session's own runtime folder (by default it is named
    after the display's number in the user's cache, where test sessions that run at the same time
    would meet), and its settings in memory (nothing read from earlier runs, nothing written into
    the user's settings)."""
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    environment = {"XDG_RUNTIME_DIR": session.scratch, "GSETTINGS_BACKEND": "memory"}
    bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                  "UpdateActivationEnvironment", GLib.Variant("(a{ss})", (environment,)), None,
                  Gio.DBusCallFlags.NONE, 10000, None)


def switch_accessibility_on():
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    status = GLib.Variant("(ssv)", ("org.a11y.Status", "IsEnabled", GLib.Variant("b", True)))
    bus.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set",
                  status, None, Gio.DBusCallFlags.NONE, 10000, None)


def start_accessibility(session, switch_on=True):
    """Switches accessibility on for the session's display, unless told not to; gives pyatspi,
    connected to the accessibility bus."""
    os.environ["DISPLAY"] = session.name
    prepare_accessibility_services(session)
    if switch_on:
        switch_accessibility_on()
    # pyatspi still calls the older names of libatspi's functions.
    warnings.filterwarnings("ignore", category=DeprecationWarning)
    warnings.filterwarnings("ignore", category=ImportWarning)
    import pyatspi
    return pyatspi


def find_window(process=None):
    """The program's window on the accessibility bus; of the given process, when one is given."""
    import pyatspi
    for application in pyatspi.Registry.getDesktop(0):
        if application is None or application.name != "Project1":
            continue
        if process is not None and application.get_process_id() != process.pid:
            continue
        for window in application:
            if window is not None and window.name == TITLE:
                return window
    return None
