"""The program through what happens to a desktop's window manager and to its window: started
before the manager, during the manager's start, withdrawn and mapped again by another client,
lowered by the user through the manager, and against a manager that insists on another size."""

import os
import random
import subprocess
import sys
import time
import unittest

from Xlib import X

from program import CLIENT, RunningProgram
from xsession import XSession, wait_until

PROGRAM = sys.argv.pop(1)
INSISTING_MANAGER = os.path.join(os.path.dirname(__file__), "..", "support", "insisting_manager.py")
ABOVE = "_NET_WM_STATE_ABOVE"
OPENBOX = ["openbox", "--sm-disable"]


def managed(session, window):
    return (window.get_attributes().map_state == X.IsViewable
            and session.property(window, "WM_STATE") is not None)


class ManagerEvents(unittest.TestCase):
    def session(self, window_manager="openbox"):
        session = XSession(window_manager=window_manager)
        self.addCleanup(session.close)
        return session

    def start(self, session):
        program = RunningProgram(session, PROGRAM)
        self.addCleanup(program.end)
        return program

    def cover(self, session, program):
        other = program.window_over()
        wait_until(lambda: managed(session, other), what="the other window managed")
        session.client_message(other, "_NET_ACTIVE_WINDOW", [2, X.CurrentTime, 0])
        return other

    def assert_above_a_later_window(self, session, program):
        self.cover(session, program)
        session.settle()
        wait_until(program.shows_zero_face, what="the program above a later window")

    def test_started_before_the_window_manager(self):
        session = self.session(window_manager=None)
        program = self.start(session)
        session.start_window_manager("openbox")
        wait_until(lambda: managed(session, program.window), what="openbox to adopt the window")
        wait_until(lambda: ABOVE in session.atoms(program.window, "_NET_WM_STATE"), what="the state")
        self.assert_above_a_later_window(session, program)

    def test_a_window_manager_that_replaces_the_old_one_learns_the_state(self):
        session = self.session(window_manager="twm")
        program = self.start(session)
        session.end(session.window_manager)
        session.start_window_manager("openbox")
        wait_until(lambda: managed(session, program.window), what="openbox to adopt the window")
        self.assertIn(ABOVE, session.atoms(program.window, "_NET_WM_STATE"))
        self.assert_above_a_later_window(session, program)

    def test_started_during_the_window_managers_start(self):
        """openbox drops a map request that comes while it starts; the window asks again."""
        for attempt in range(6):
            with self.subTest(attempt=attempt):
                session = XSession(window_manager=None)
                try:
                    session.window_manager = session.start(OPENBOX)
                    time.sleep(random.uniform(0, 0.1))  # a moment of openbox's start, by chance
                    program = RunningProgram(session, PROGRAM)
                    wait_until(lambda: managed(session, program.window), 10, "the window managed")
                    self.assertEqual(session.geometry(program.window)[2:], CLIENT)
                    wait_until(lambda: ABOVE in session.atoms(program.window, "_NET_WM_STATE"),
                               what="the state")
                finally:
                    session.close()

    def test_withdrawn_and_mapped_again_by_another_client(self):
        session = self.session()
        program = self.start(session)
        for command in ("windowunmap", "windowmap"):
            subprocess.run(["xdotool", command, "--sync", str(program.window.id)], env=session.env,
                           check=True, timeout=10)
        wait_until(lambda: managed(session, program.window), what="the window mapped again")
        wait_until(lambda: ABOVE in session.atoms(program.window, "_NET_WM_STATE"), what="the state")
        self.assertEqual(session.geometry(program.window)[2:], CLIENT)
        self.assert_above_a_later_window(session, program)

    def test_a_user_who_lowers_it_through_the_window_manager_wins(self):
        session = self.session()
        program = self.start(session)
        subprocess.run(["wmctrl", "-i", "-r", str(program.window.id), "-b", "add,below"],
                       env=session.env, check=True, timeout=10)
        wait_until(lambda: "_NET_WM_STATE_BELOW" in session.atoms(program.window, "_NET_WM_STATE"),
                   what="the window lowered")
        self.cover(session, program)
        session.settle()
        state = session.atoms(program.window, "_NET_WM_STATE")
        self.assertNotIn(ABOVE, state)
        self.assertIn("_NET_WM_STATE_BELOW", state)
        self.assertFalse(program.shows_zero_face(), "the program raised itself over the user's choice")

    def test_a_user_who_takes_it_off_the_top_through_the_window_manager_wins(self):
        session = self.session()
        program = self.start(session)
        subprocess.run(["wmctrl", "-i", "-r", str(program.window.id), "-b", "remove,above"],
                       env=session.env, check=True, timeout=10)
        wait_until(lambda: ABOVE not in session.atoms(program.window, "_NET_WM_STATE"),
                   what="the state taken off")
        session.settle()
        self.assertNotIn(ABOVE, session.atoms(program.window, "_NET_WM_STATE"))

    def test_a_window_manager_that_insists_on_another_size_meets_no_loop(self):
        session = self.session(window_manager=None)
        size = (700, 500)
        insisting = session.start([sys.executable, INSISTING_MANAGER, *map(str, size)],
                                  stdout=subprocess.PIPE, text=True)
        self.assertEqual(insisting.stdout.readline(), "managing\n")
        program = self.start(session)
        session.settle("the program and the manager to agree")
        self.assertEqual(session.geometry(program.window)[2:], size)
        os.set_blocking(insisting.stdout.fileno(), False)
        asked = len(insisting.stdout.readlines())
        self.assertLessEqual(asked, 3, "the program kept asking for its size")
        session.client_message(program.window, "WM_PROTOCOLS",
                               [session.atom("WM_DELETE_WINDOW"), X.CurrentTime], to=program.window)
        self.assertEqual(program.process.wait(10), 0)

if __name__ == "__main__":
    unittest.main(verbosity=2)
