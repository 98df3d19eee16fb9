"""A long random stream of real X input against the running program under openbox, at full
speed: the program never dies, its display only ever holds one of the 37 lines (read through
the accessibility interface, as a screen reader reads it), its window never changes size, and
its memory does not grow. The count and the seed are printed so that a failure can be replayed:
PROJECT1_RANDOM_SEED and PROJECT1_RANDOM_EVENTS set them."""

import os
import sys
import time
import unittest

from accessibility import start_accessibility
from process_state import memory_kib, settle
from program import CLIENT, LINES, RunningProgram
from random_input import RandomInput
from xsession import XSession, wait_until

PROGRAM = sys.argv.pop(1)
EVENTS = int(os.environ.get("PROJECT1_RANDOM_EVENTS", "100000"))
SEED = int(os.environ.get("PROJECT1_RANDOM_SEED", str(time.time_ns() % 1000000)))
CHUNK = 1000


class RandomStream(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.session = XSession(window_manager="openbox")
        global pyatspi
        pyatspi = start_accessibility(cls.session)

    @classmethod
    def tearDownClass(cls):
        cls.session.close()

    def display_text(self, window):
        [display] = pyatspi.findAllDescendants(
            window, lambda item: item.getRole() == pyatspi.ROLE_STATUS_BAR)
        return display.queryText().getText(0, -1)

    def accessible_window(self):
        for application in pyatspi.Registry.getDesktop(0):
            if application is not None and application.name == "Project1":
                return application[0]
        return None

    def test_a_long_random_stream(self):
        session = self.session
        program = RunningProgram(session, PROGRAM)
        self.addCleanup(program.end)
        pid = program.process.pid
        window = wait_until(self.accessible_window, 20, "the window on the accessibility bus")
        left, top, width, height = session.geometry(program.window)
        screen = session.display.screen()

        def inside(r):
            return left + r.randrange(width), top + r.randrange(height)

        def around(r):
            side = r.randrange(3)
            if side == 0:
                x, y = left - 1 - r.randrange(30), top + r.randrange(height + 30)
            elif side == 1:
                x, y = left + width + r.randrange(30), top + r.randrange(height + 30)
            else:
                x, y = left - 30 + r.randrange(width + 60), top + height + r.randrange(30)
            return (min(max(x, 0), screen.width_in_pixels - 1),
                    min(max(y, 0), screen.height_in_pixels - 1))

        print("random input: %d events, seed %d" % (EVENTS, SEED))
        stream = RandomInput(session.display, SEED)
        memory = {}
        seen = set()
        while stream.count < EVENTS:
            stream.stream(CHUNK, inside, around)
            settle(pid, quiet=0.2)
            self.assertIsNone(program.process.poll(), "the program died after %d events, seed %d"
                              % (stream.count, SEED))
            self.assertEqual(session.geometry(program.window)[2:], CLIENT)
            text = self.display_text(window)
            self.assertIn(text, [""] + LINES, "after %d events, seed %d" % (stream.count, SEED))
            seen.add(text)
            memory.setdefault("first", memory_kib(pid)[0])
        memory["last"] = memory_kib(pid)[0]
        print("events sent %d; lines seen %d; resident memory after %d events %d KiB, after %d "
              "events %d KiB" % (stream.count, len(seen), CHUNK, memory["first"], stream.count,
                                 memory["last"]))
        # AddressSanitizer holds freed memory back on purpose, to catch its later use.
        if "ASAN_OPTIONS" not in os.environ:
            self.assertLess(memory["last"], memory["first"] * 1.02 + 256,
                            "memory grew, seed %d" % SEED)


if __name__ == "__main__":
    unittest.main(verbosity=2)
