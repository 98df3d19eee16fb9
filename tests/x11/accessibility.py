"""Accessibility switched on the way a desktop switches it on: org.a11y.Status IsEnabled set on
the session bus, which starts the accessibility bus and tells toolkits to join it."""

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Gio, GLib  # noqa: E402


def switch_accessibility_on(on=True):
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    status = GLib.Variant("(ssv)", ("org.a11y.Status", "IsEnabled", GLib.Variant("b", on)))
    bus.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set",
                  status, None, Gio.DBusCallFlags.NONE, 10000, None)
