"""Nothing written, nothing opened: a full run of the program (start, a click on each of the 37
numbers, a Tab round through them, close) under strace -f, on an X server with openbox and a
session bus. The program opens no file for writing, creates, renames or removes no file or
folder, connects to no socket but the X server's and the session bus (where Qt asks whether
accessibility is on), and binds or listens on none."""

import os
import re
import sys
import tempfile
import unittest

from Xlib import X

from program import RunningProgram
from xsession import XSession

PROGRAM = sys.argv.pop(1)
TITLE = "KORVEX-DUVIDU RIVOVIV"
CALLS = ["open", "openat", "creat", "mkdir", "mkdirat", "unlink", "unlinkat", "rename",
         "renameat", "renameat2", "rmdir", "link", "linkat", "symlink", "symlinkat", "truncate",
         "connect", "bind", "listen"]
WRITING = re.compile(r"O_WRONLY|O_RDWR|O_CREAT|O_TRUNC|O_APPEND")
CHANGING = ("creat", "mkdir", "mkdirat", "unlink", "unlinkat", "rename", "renameat", "renameat2",
            "rmdir", "link", "linkat", "symlink", "symlinkat", "truncate")
CALL = re.compile(r"^\d+\s+(\w+)\((.*)\)\s+=\s+(-?\d+)")


def succeeded(result):
    return int(result) >= 0


class NothingWrittenNothingOpened(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory(prefix="project1-strace-")
        cls.trace = os.path.join(cls.folder.name, "trace")
        with XSession(window_manager="openbox") as session:
            cls.session_bus = session.env.get("DBUS_SESSION_BUS_ADDRESS", "")
            argv = ["strace", "-f", "-qq", "-s", "256", "-o", cls.trace,
                    "-e", "trace=" + ",".join(CALLS), PROGRAM]
            program = RunningProgram(session, argv, title=TITLE)
            for value in range(37):
                program.click_number(value)
            session.activate(program.window)
            for _ in range(38):
                session.key("Tab")
            session.display.sync()
            session.client_message(program.window, "_NET_CLOSE_WINDOW", [X.CurrentTime, 2])
            cls.status = program.process.wait(30)
        with open(cls.trace) as file:
            cls.calls = [m.groups() for m in map(CALL.match, file) if m]

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def test_the_run_ends_well(self):
        self.assertEqual(self.status, 0)
        self.assertTrue(any(name == "connect" for name, _, _ in self.calls), "nothing traced")

    def test_no_file_is_opened_for_writing(self):
        written = [arguments for name, arguments, result in self.calls
                   if name in ("open", "openat") and WRITING.search(arguments) and succeeded(result)]
        self.assertEqual(written, [])

    def test_no_file_or_folder_is_made_moved_or_removed(self):
        changed = [(name, arguments) for name, arguments, result in self.calls
                   if name in CHANGING and succeeded(result)]
        self.assertEqual(changed, [])

    def test_connects_only_to_the_x_server_and_the_session_bus_and_listens_nowhere(self):
        bus_path = self.session_bus.partition("path=")[2].split(",")[0]
        allowed = [re.compile(r'sun_path=@?"/tmp/\.X11-unix/X\d+"')]
        if bus_path:
            allowed.append(re.compile(r'sun_path=@?"%s"' % re.escape(bus_path)))
        connects = [arguments for name, arguments, result in self.calls if name == "connect"]
        for arguments in connects:
            self.assertTrue(any(a.search(arguments) for a in allowed), arguments)
        self.assertEqual([n for n, _, r in self.calls if n in ("bind", "listen") and succeeded(r)], [])
        print("sockets opened: %s" % sorted({re.search(r'sun_path=(@?"[^"]*")', a).group(1)
                                             for a in connects if "sun_path" in a}))


if __name__ == "__main__":
    unittest.main(verbosity=2)
