"""The program under one real window manager, as a person and the desktop's other clients would
use it: it stays above a later, activated window by the screen's pixels, unmoved and at its own
size through the requests any client may send, gives the focus back through a minimize, and
closes through the window manager.

    desktop_matrix_test.py PROGRAM WINDOW_MANAGER"""

import sys
import time
import unittest

from Xlib import X, Xutil

from program import CLIENT, RunningProgram, button_rect
from compositor_session import CompositorSession
from xsession import XSession, wait_until

PROGRAM, WINDOW_MANAGER = sys.argv[1:3]
del sys.argv[1:3]

COMPOSITORS = ("kwin-wayland", "mutter-wayland", "weston", "sway")
GREEN = (0, 255, 0)
OTHER = 0xff00ff
OTHER_RGB = (255, 0, 255)

MAXIMIZE = "maximize"
RESIZE = "resize"
MOVERESIZE = "_NET_MOVERESIZE_WINDOW"
FULLSCREEN = "fullscreen"
SHADE = "shade"
REQUESTS = (MAXIMIZE, RESIZE, MOVERESIZE, FULLSCREEN, SHADE)
# The program yields to a window raised over it again and again, each time within half a second
# of its own raise; a person's next click on the other window comes later than that.
PERSON_PACE = 0.6

# What a window manager allows no window, as measured: such a row checks the rest, and checks
# that the limit still holds, so that the table in the README stays true.
NOTHING_ABOVE = {
    "weston": "weston's XWayland window manager offers no above state, stacks X windows in the "
              "order they were focused and takes no restack request from a client",
}
ONLY_OVER_TILED = {
    kind: "%s stacks floating windows by focus and has no above state and no raise without "
          "focus: a later floating window covers the program, which floats over tiled ones" % kind
    for kind in ("i3", "sway")
}
# Where a focused fullscreen window covers the program, as measured, with what the manager does
# (as its source has it): the row checks that it still does, so that the README's table stays true.
ACTIVE_LAYER = ("KWin puts the active fullscreen window in its active layer, over the one of "
                "kept-above windows; only undecorated kinds (on-screen displays, critical "
                "notifications) stand higher")
FULLSCREEN_COVERS = {
    "openbox": "openbox puts a focused fullscreen window in its fullscreen layer, over the one of "
               "kept-above windows, and restacks a window on its own request only within its layer",
    "kwin-x11": ACTIVE_LAYER,
    "kwin-wayland": ACTIVE_LAYER,
    "metacity": "metacity puts a focused fullscreen window in its fullscreen layer, over the one of "
                "kept-above windows; only menus, tooltips and notifications stand higher",
    "fluxbox": "fluxbox moves a focused fullscreen window to the top of the layer of kept-above "
               "windows, and raises a window on its own request only while it has the focus",
    "icewm": "icewm puts a focused fullscreen window in its fullscreen layer, over the one of "
             "kept-above windows; only its own 'above all' layer of the old GNOME layer hint "
             "stands higher",
    "blackbox": "blackbox puts a fullscreen window in its full-screen layer, over the one of the "
                "windows it keeps on top",
    "awesome": "awesome puts a focused fullscreen client in its fullscreen layer, over the one of "
               "kept-above clients; only its own 'ontop' property, which no client can ask for, "
               "stands higher",
}
NO_ACTIVATION = {
    "weston": "weston's headless seat gives no X window the focus, on request or otherwise",
}


class Desktop(unittest.TestCase):
    seen_above = 0.0

    @classmethod
    def setUpClass(cls):
        if WINDOW_MANAGER in COMPOSITORS:
            cls.session = CompositorSession(WINDOW_MANAGER)
        else:
            cls.session = XSession(window_manager=WINDOW_MANAGER)
        cls.supported = set(cls.session.atoms(cls.session.root, "_NET_SUPPORTED"))

    @classmethod
    def tearDownClass(cls):
        cls.session.close()

    @unittest.skipUnless(WINDOW_MANAGER in NOTHING_ABOVE, "the window manager keeps it above")
    def test_a_later_window_covers_it_where_nothing_keeps_it_above(self):
        program = RunningProgram(self.session, PROGRAM)
        self.addCleanup(program.end)
        self.cover()
        self.session.settle()
        self.assert_covered(program)
        self.close(program)
        print("above nothing under %s: %s" % (WINDOW_MANAGER, NOTHING_ABOVE[WINDOW_MANAGER]))

    @unittest.skipUnless(WINDOW_MANAGER in ONLY_OVER_TILED, "the window manager does not tile")
    def test_a_later_floating_window_covers_it_under_a_tiling_manager(self):
        session = self.session
        self.assertNotIn("_NET_WM_STATE_ABOVE", self.supported,
                         "an above state on offer: the README's table is out of date")
        program = RunningProgram(session, PROGRAM)
        self.addCleanup(program.end)
        left, top, width, height = session.geometry(program.window)
        # Larger than the program on every side, so that its rim shows whatever lies above.
        rim = 32
        size = (width + 2 * rim, height + 2 * rim)
        floating = session.root.create_window(left - rim, top - rim, *size, 0, X.CopyFromParent,
                                              background_pixel=OTHER)
        self.addCleanup(floating.destroy)
        # A fixed size, as the program's own, makes both managers float the window.
        floating.set_wm_normal_hints(flags=Xutil.PMinSize | Xutil.PMaxSize, min_width=size[0],
                                     min_height=size[1], max_width=size[0], max_height=size[1])
        floating.map()
        session.wait_for_management(floating)
        paint = floating.create_gc(foreground=OTHER)

        def shown_where_placed():
            # It draws itself again, as a client does: until a window draws after it is placed,
            # sway 1.10 may show it elsewhere (here with its corner at the screen's centre).
            floating.fill_rectangle(paint, 0, 0, *size)
            session.display.sync()
            f_left, f_top, _, _ = session.geometry(floating)
            corner = (f_left + 4, f_top + 4)
            return session.screenshot(*corner, 1, 1).pixel(*corner) == OTHER_RGB
        wait_until(shown_where_placed, what="the floating window on the screen where the server has it")
        session.settle()
        x, y, _, _ = button_rect(0)
        f_left, f_top, f_width, f_height = session.geometry(floating)
        self.assertTrue(f_left <= left + x + 4 < f_left + f_width and f_top <= top + y + 4 < f_top + f_height,
                        "the floating window does not lie over the face")
        self.assert_covered(program)
        self.close(program)
        print("above tiled windows only under %s: %s" % (WINDOW_MANAGER, ONLY_OVER_TILED[WINDOW_MANAGER]))

    def test_above_and_at_its_size_through_everything(self):
        session = self.session
        program = RunningProgram(session, PROGRAM)
        self.addCleanup(program.end)
        placed = session.on_screen(program.window)
        self.assertEqual(placed[2:], CLIENT)

        other = self.cover()
        self.activate(other)
        self.assert_above(program, other)
        self.assertEqual(session.on_screen(program.window), placed, "moved by the switch")

        for request in REQUESTS:
            with self.subTest(request):
                self.send(request, program.window)
                session.settle()
                wait_until(lambda: session.geometry(program.window)[2:] == CLIENT,
                           what="its own size after the request")
                self.activate(other)
                self.assert_above(program, other, session.atoms(program.window, "_NET_WM_STATE"))

        with self.subTest("minimize"):
            self.activate(other)
            session.client_message(program.window, "WM_CHANGE_STATE", [3])  # iconic
            session.settle()
            wait_until(lambda: program.window.get_attributes().map_state == X.IsViewable,
                       what="the window to come back")
            session.settle()
            self.assertEqual(session.geometry(program.window)[2:], CLIENT)
            if WINDOW_MANAGER in NO_ACTIVATION:
                self.assertNotEqual(self.focus(), program.window.id, "the restore took the focus")
            elif "_NET_ACTIVE_WINDOW" in self.supported:
                # Some managers focus a window they show again: the program hands it back.
                wait_until(lambda: self.focus() == other.id, what="the user's focus after the restore")
            else:
                # twm gives the focus to the pointer's window when a window comes back.
                self.assertNotEqual(self.focus(), program.window.id, "the restore took the focus")
            self.assert_above(program, other)

        self.close(program)

    def test_above_a_focused_fullscreen_window(self):
        """A window that fills the screen the way a browser does after F11, and has the focus."""
        if WINDOW_MANAGER in NOTHING_ABOVE or WINDOW_MANAGER in ONLY_OVER_TILED:
            self.skipTest("a later window covers the program here anyway")
        session = self.session
        program = RunningProgram(session, PROGRAM)
        self.addCleanup(program.end)
        placed = session.on_screen(program.window)
        other = self.cover()
        self.activate(other)
        self.assert_above(program, other)
        session.settle()  # the person's F11 comes after the window took the focus
        session.client_message(other, "_NET_WM_STATE", [1, session.atom("_NET_WM_STATE_FULLSCREEN")])
        if "_NET_WM_STATE_FULLSCREEN" in self.supported:
            wait_until(lambda: "_NET_WM_STATE_FULLSCREEN" in session.atoms(other, "_NET_WM_STATE"),
                       what="the other window filling the screen")
        session.settle()
        if WINDOW_MANAGER in FULLSCREEN_COVERS:
            self.assert_covered(program)
            print("under a fullscreen window under %s: %s" % (WINDOW_MANAGER, FULLSCREEN_COVERS[WINDOW_MANAGER]))
        else:
            self.assert_above(program, other)
            if "_NET_ACTIVE_WINDOW" in self.supported and WINDOW_MANAGER not in NO_ACTIVATION:
                # Where the focus follows the pointer (evilwm), the program raised under the
                # pointer gets it from the manager, and hands it back.
                wait_until(lambda: self.focus() == other.id, what="the focus with the fullscreen window")
            elif WINDOW_MANAGER not in NO_ACTIVATION:
                self.assertNotEqual(self.focus(), program.window.id, "the program took the focus")
        self.assertEqual(session.on_screen(program.window), placed, "moved or resized")
        self.close(program)

    # --- what a person sees, and what clients ask -----------------------------------------------

    def shows_face(self, program):
        """The "0" face shows exactly its colour."""
        x, y, width, height = button_rect(0)
        shot, left, top = program.shot()
        return all(shot.pixel(left + px, top + py) == GREEN for px, py in
                   ((x + 4, y + 4), (x + width - 5, y + height - 5), (x + width // 2, y + height // 2)))

    def assert_covered(self, program):
        """A compositor may show the settled stacking a frame later: the test waits for it."""
        wait_until(lambda: not self.shows_face(program),
                   what="the program covered, as measured before (else the README's table is out of date)")

    def assert_above(self, program, other, state=None):
        """The "0" face shows exactly its colour where the other window lies under it."""
        if WINDOW_MANAGER in NOTHING_ABOVE:
            return  # checked the other way round in its own test
        self.session.settle()
        wait_until(lambda: self.shows_face(program),
                   what="the program's face above the other window (state %s)" % state)
        x, y, width, height = button_rect(0)
        left, top = program.origin()
        o_left, o_top, o_width, o_height = self.session.geometry(other)
        for px, py in ((x + 4, y + 4), (x + width - 5, y + height - 5)):
            self.assertTrue(o_left <= left + px < o_left + o_width and o_top <= top + py < o_top + o_height,
                            "the other window %s does not lie under the face of %s" % (
                                (o_left, o_top, o_width, o_height), (left, top)))
        self.seen_above = time.monotonic()

    def cover(self):
        """An ordinary window opened later, as large as the screen: wherever a window manager
        places it (awesome keeps a new window clear of the others while it can), it lies over
        the program."""
        session = self.session
        screen = session.display.screen()
        other = session.make_window(0, 0, screen.width_in_pixels, screen.height_in_pixels, colour=OTHER)
        self.addCleanup(other.destroy)
        session.wait_for_management(other)
        return other

    def activate(self, window):
        session = self.session
        if WINDOW_MANAGER in NO_ACTIVATION:
            return
        time.sleep(max(0.0, self.seen_above + PERSON_PACE - time.monotonic()))
        if getattr(session, "focus_as_user", lambda _: False)(window):
            wait_until(lambda: window.id in (session.active_window(), self.input_focus()),
                       what="the activation")
        elif "_NET_ACTIVE_WINDOW" in self.supported:
            session.client_message(window, "_NET_ACTIVE_WINDOW", [2, X.CurrentTime, 0])  # as a taskbar
            # XWayland's window managers may keep the property to themselves: the focus tells.
            wait_until(lambda: window.id in (session.active_window(), self.input_focus()),
                       what="the activation")
        else:
            # Without EWMH a window manager raises a window on the client's own request and
            # gives it the focus the ICCCM way.
            session.wait_for_management(window)
            window.configure(stack_mode=X.Above)
            window.set_input_focus(X.RevertToParent, X.CurrentTime)
            session.display.sync()

    def input_focus(self):
        focus = self.session.display.get_input_focus().focus
        return focus if isinstance(focus, int) else focus.id  # PointerRoot or None, or a window

    def focus(self):
        if "_NET_ACTIVE_WINDOW" in self.supported and self.session.active_window():
            return self.session.active_window()
        return self.input_focus()

    def send(self, request, window):
        session = self.session
        if request == MAXIMIZE:
            maximize = ["_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"]
            session.client_message(window, "_NET_WM_STATE", [1] + [session.atom(a) for a in maximize])
        elif request == RESIZE:
            window.configure(width=700, height=500)
            session.display.sync()
        elif request == MOVERESIZE:
            width_and_height, from_a_pager = 3 << 10, 2 << 12
            session.client_message(window, MOVERESIZE,
                                   [width_and_height | from_a_pager, 0, 0, 700, 500])
        elif request == FULLSCREEN:
            session.client_message(window, "_NET_WM_STATE", [1, session.atom("_NET_WM_STATE_FULLSCREEN")])
        elif request == SHADE:
            session.client_message(window, "_NET_WM_STATE", [1, session.atom("_NET_WM_STATE_SHADED")])

    def close(self, program):
        session = self.session
        if "_NET_CLOSE_WINDOW" in self.supported:
            session.client_message(program.window, "_NET_CLOSE_WINDOW", [X.CurrentTime, 2])
        else:
            # What a window manager without EWMH sends for its own close command (ICCCM).
            session.client_message(program.window, "WM_PROTOCOLS",
                                   [session.atom("WM_DELETE_WINDOW"), X.CurrentTime],
                                   to=program.window)
        self.assertEqual(program.process.wait(10), 0)
        program.end()


if __name__ == "__main__":
    unittest.main(verbosity=2)
