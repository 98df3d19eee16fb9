"""The window keeps itself above the others: the built program under openbox, the placement
layer driven directly on windows of the test's own, and desktops without a window manager or
without EWMH."""

import subprocess
import sys
import unittest

from Xlib import X, Xatom, Xutil, display

from xsession import SessionTestCase, wait_until
from program import CLIENT, RunningProgram

PROGRAM, WITHOUT_SWITCH, DRIVER = sys.argv[1:4]
del sys.argv[1:4]

ABOVE = "_NET_WM_STATE_ABOVE"
HWND_TOP, HWND_BOTTOM, HWND_TOPMOST, HWND_NOTOPMOST = 0, 1, -1, -2
SWP_NOSIZE, SWP_NOMOVE, SWP_NOZORDER, SWP_NOACTIVATE, SWP_SHOWWINDOW = 0x1, 0x2, 0x4, 0x10, 0x40
MAGENTA = (255, 0, 255)


class Driven:
    """Calls into the placement layer from a separate client, as the program itself would."""

    def __init__(self, session):
        self.session = session

    def set_top_most(self, window, flag):
        subprocess.run([DRIVER, str(window.id), str(flag)], env=self.session.env, check=True,
                       timeout=10)

    def set_window_pos(self, window, insert_after, flags):
        result = subprocess.run([DRIVER, str(window.id), str(insert_after), str(flags)],
                                env=self.session.env, check=True, timeout=10,
                                capture_output=True, text=True)
        return int(result.stdout)


class AboveUnderOpenbox(SessionTestCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.driven = Driven(cls.session)

    def start(self, program=PROGRAM):
        running = RunningProgram(self.session, program)
        self.addCleanup(running.end)
        return running

    def own_window(self, left=100, top=100, width=200, height=150):
        window = self.session.make_window(left, top, width, height)
        self.addCleanup(self.forget, window)
        return window

    def forget(self, window):
        """Destroys a window and waits until the window manager has let it go: the X server may
        give its id to the next window, which a late clean-up of the old one would then hit."""
        window.destroy()
        self.session.display.sync()
        wait_until(lambda: window.id not in self.session.stacking(), what="the window to go")

    def managed(self, window):
        return wait_until(lambda: self.session.property(window, "WM_STATE") is not None,
                          what="the window manager to manage the window")

    def test_state_above_holds_from_the_first_show(self):
        program = self.start()
        self.assertIn(ABOVE, self.session.atoms(program.window, "_NET_WM_STATE"))
        self.session.settle()
        self.assertIn(ABOVE, self.session.atoms(program.window, "_NET_WM_STATE"))

    def test_window_opened_and_activated_later_stays_below(self):
        session = self.session
        program = self.start()
        left, top, width, height = session.geometry(program.window)
        other = program.window_over()
        self.addCleanup(self.forget, other)
        self.managed(other)
        session.activate(other)
        wait_until(lambda: session.active_window() == other.id, what="the other window's activation")
        session.settle()

        stacking = session.stacking()
        self.assertLess(stacking.index(other.id), stacking.index(program.window.id), stacking)
        centre = (left + width // 2, top + height // 2)
        self.assertNotEqual(session.screenshot(*centre, 1, 1).pixel(*centre), MAGENTA)
        shot = session.screenshot(left, top, width, height)
        self.assertEqual(shot.count(MAGENTA, left, top, width, height), 0)
        print("stacking bottom to top: other 0x%x at %d, program 0x%x at %d" % (
            other.id, stacking.index(other.id), program.window.id, stacking.index(program.window.id)))

    def test_switch_moves_and_resizes_nothing(self):
        without = RunningProgram(self.session, WITHOUT_SWITCH)
        placed_without = self.session.geometry(without.window)
        self.assertNotIn(ABOVE, self.session.atoms(without.window, "_NET_WM_STATE"))
        self.session.client_message(without.window, "_NET_CLOSE_WINDOW", [X.CurrentTime, 2])
        self.assertEqual(without.process.wait(10), 0)
        wait_until(lambda: not self.session.stacking(), what="the window to go")

        program = self.start()
        self.assertEqual(self.session.geometry(program.window), placed_without)
        self.assertEqual(placed_without[2:], CLIENT)

    def test_switch_on_a_mapped_window_activates_nothing_and_switches_off(self):
        session = self.session
        target = self.own_window(50, 50, 120, 90)
        active = self.own_window(300, 300, 120, 90)
        self.managed(target)
        self.managed(active)
        session.activate(active)
        wait_until(lambda: session.active_window() == active.id, what="activation")
        before = session.geometry(target)

        self.driven.set_top_most(target, -1)
        wait_until(lambda: ABOVE in session.atoms(target, "_NET_WM_STATE"), what="the state")
        session.settle()
        self.assertEqual(session.active_window(), active.id)
        self.assertEqual(session.geometry(target), before)
        stacking = session.stacking()
        self.assertGreater(stacking.index(target.id), stacking.index(active.id))

        self.driven.set_top_most(target, 0)
        wait_until(lambda: ABOVE not in session.atoms(target, "_NET_WM_STATE"), what="state off")
        self.assertEqual(session.geometry(target), before)

    def test_unmapped_window_keeps_the_states_others_set(self):
        session = self.session
        window = session.root.create_window(10, 10, 50, 50, 0, X.CopyFromParent)
        self.addCleanup(window.destroy)
        sticky = session.atom("_NET_WM_STATE_STICKY")
        window.change_property(session.atom("_NET_WM_STATE"), Xatom.ATOM, 32, [sticky])
        session.display.sync()

        self.driven.set_top_most(window, -1)
        self.assertEqual(session.atoms(window, "_NET_WM_STATE"), ["_NET_WM_STATE_STICKY", ABOVE])
        self.driven.set_top_most(window, -1)
        self.assertEqual(session.atoms(window, "_NET_WM_STATE"), ["_NET_WM_STATE_STICKY", ABOVE])
        self.driven.set_top_most(window, 0)
        self.assertEqual(session.atoms(window, "_NET_WM_STATE"), ["_NET_WM_STATE_STICKY"])

    def test_requests_it_cannot_carry_out_fail_and_change_nothing(self):
        session = self.session
        window = session.root.create_window(10, 10, 50, 50, 0, X.CopyFromParent)
        self.addCleanup(window.destroy)
        in_place = SWP_NOMOVE | SWP_NOSIZE
        cases = {
            "on top of the ordinary windows": (HWND_TOP, in_place),
            "to the bottom": (HWND_BOTTOM, in_place),
            "after another window": (window.id, in_place),
            "a move": (HWND_TOPMOST, SWP_NOSIZE),
            "a resize": (HWND_TOPMOST, SWP_NOMOVE),
            "an unknown flag": (HWND_TOPMOST, in_place | SWP_SHOWWINDOW),
            "no z-order change": (HWND_TOPMOST, in_place | SWP_NOZORDER),
        }
        for name, (insert_after, flags) in cases.items():
            with self.subTest(name):
                self.assertEqual(self.driven.set_window_pos(window, insert_after, flags), 0)
                self.assertEqual(session.atoms(window, "_NET_WM_STATE"), [])
        self.assertEqual(self.driven.set_window_pos(window, HWND_TOPMOST, in_place | SWP_NOACTIVATE), 1)
        self.assertEqual(self.driven.set_window_pos(window, HWND_NOTOPMOST, in_place), 1)
        missing = session.root.create_window(10, 10, 5, 5, 0, X.CopyFromParent)
        missing.destroy()
        session.display.sync()
        self.assertEqual(self.driven.set_window_pos(missing, HWND_TOPMOST, in_place), 0)


GREEN = (0, 255, 0)


def restacks_until_settled(session):
    """How many times the server restacks or maps a top-level window until the desktop comes
    to rest: none once the windows have their places."""
    watcher = display.Display(session.name)
    try:
        watcher.screen().root.change_attributes(event_mask=X.SubstructureNotifyMask)
        watcher.sync()
        session.settle("the windows to stop restacking")
        watcher.sync()
        count = 0
        while watcher.pending_events():
            if watcher.next_event().type in (X.ConfigureNotify, X.MapNotify):
                count += 1
        return count
    finally:
        watcher.close()


class WithoutEwmh:
    """Desktops whose window manager keeps nothing above: the state is still written, for a
    manager that comes later, and the window raises itself over a window that covers it."""

    def start(self):
        program = RunningProgram(self.session, PROGRAM)
        self.addCleanup(program.end)
        return program

    def cover(self, program):
        other = program.window_over()
        self.addCleanup(other.destroy)
        return other

    def above_a_later_window(self):
        """The program, and a window opened later over it, which the program has raised itself
        over."""
        program = self.start()
        other = self.cover(program)
        self.session.settle()
        wait_until(program.shows_zero_face, what="the program above the later window")
        return program, other

    def test_program_starts_works_and_ends(self):
        session = self.session
        program = RunningProgram(session, PROGRAM)
        self.assertEqual(session.geometry(program.window)[2:], CLIENT)
        self.assertIn(ABOVE, session.atoms(program.window, "_NET_WM_STATE"))
        program.click_number(17)
        wait_until(program.red_in_display, what="red text")
        session.client_message(program.window, "WM_PROTOCOLS",
                               [session.atom("WM_DELETE_WINDOW"), X.CurrentTime], to=program.window)
        self.assertEqual(program.process.wait(10), 0)
        self.assertEqual(program.process.stderr.read(), b"")

    def test_a_later_window_and_its_raise_leave_the_program_above(self):
        program, other = self.above_a_later_window()
        self.session.top_level(other).configure(stack_mode=X.Above)
        self.assertEqual(restacks_until_settled(self.session), 2, "the raise and the program's raise alone")
        self.assertTrue(program.shows_zero_face(), "the program under the raised window")

    def test_a_lowering_through_the_window_manager_wins(self):
        program, _ = self.above_a_later_window()
        self.session.top_level(program.window).configure(stack_mode=X.Below)
        self.assertEqual(restacks_until_settled(self.session), 1, "the lowering alone")
        self.assertFalse(program.shows_zero_face(), "the program raised itself over the user's choice")

    def placed_window(self, left, top, size, colour):
        """A window where it asks to be: the user placed it (ICCCM's USPosition)."""
        session = self.session
        window = session.root.create_window(left, top, size, size, 0, X.CopyFromParent,
                                            background_pixel=colour)
        window.set_wm_normal_hints(flags=Xutil.USPosition | Xutil.PPosition, x=left, y=top)
        window.map()
        session.display.sync()
        self.addCleanup(window.destroy)
        wait_until(lambda: window.get_attributes().map_state == X.IsViewable, what="the map")
        return window

    def test_switch_writes_the_state_and_raises_the_window(self):
        session = self.session
        window = self.placed_window(40, 40, 50, 0x00ff00)
        self.placed_window(0, 0, 150, 0xff00ff)
        left, top, width, height = session.geometry(window)
        centre = (left + width // 2, top + height // 2)
        wait_until(lambda: session.screenshot(*centre, 1, 1).pixel(*centre) == MAGENTA,
                   what="the window covered")
        driven = Driven(session)
        self.assertEqual(driven.set_window_pos(window, HWND_TOPMOST, SWP_NOMOVE | SWP_NOSIZE), 1)
        self.assertEqual(session.atoms(window, "_NET_WM_STATE"), [ABOVE])
        wait_until(lambda: session.screenshot(*centre, 1, 1).pixel(*centre) == GREEN,
                   what="the window raised over the other")


class NoWindowManager(WithoutEwmh, SessionTestCase):
    window_manager = None

    def test_two_programs_that_keep_themselves_above_never_fight(self):
        session = self.session
        first, second = self.start(), self.start()
        self.assertEqual(session.geometry(first.window), session.geometry(second.window))
        self.cover(first)
        restacks = restacks_until_settled(session)
        wait_until(second.shows_zero_face, what="the programs above the later window")
        self.assertLessEqual(restacks, 4, "the programs kept restacking")
        shot, left, top = second.shot()
        self.assertEqual(shot.count(MAGENTA, left, top, *CLIENT), 0)


class WindowManagerWithoutEwmh(WithoutEwmh, SessionTestCase):
    window_manager = "twm"


if __name__ == "__main__":
    unittest.main(verbosity=2)
