"""The Windows program's file as Windows 7 and later load it: small, stamped with no link time,
naming Windows 7 as the oldest system it runs on, and importing nothing that Windows 7 lacks or
that needs a manifest dependency the program does not declare."""

import os
import re
import subprocess
import sys
import tempfile
import unittest

PROGRAM, OBJDUMP, STRIP = sys.argv[1:4]
del sys.argv[1:]

LARGEST = 48 * 1024
WINDOWS_7_DLLS = {"kernel32.dll", "user32.dll", "gdi32.dll", "msvcrt.dll"}
# Per-monitor dpi and other calls that came after Windows 7: looked up at run time, never
# imported.
NEWER_THAN_WINDOWS_7 = {"GetDpiForWindow", "AdjustWindowRectExForDpi", "GetDpiForSystem",
                        "SetThreadDpiAwarenessContext", "SetProcessDpiAwarenessContext",
                        "GetSystemMetricsForDpi", "SystemParametersInfoForDpi",
                        "EnableNonClientDpiScaling", "GetDpiForMonitor"}


# A name in a DLL's import table: its address, since binutils 2.44 an ordinal column ("<none>"
# for an import by name), its hint (decimal before 2.44, hexadecimal since) and the name.
IMPORTED_NAME = re.compile(r"\s+[0-9a-f]+(?:\s+<none>)?\s+[0-9a-f]+\s+(\w+)$")


class ProgramFile(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.headers = subprocess.run([OBJDUMP, "-p", PROGRAM], check=True, capture_output=True,
                                     text=True).stdout

    def field(self, name):
        return re.search(r"^%s\s+(\S+)" % name, self.headers, re.M).group(1)

    def imports(self):
        """Each imported DLL with the names it gives."""
        dlls, current = {}, None
        for line in self.headers.splitlines():
            named = re.match(r"\s+DLL Name: (\S+)", line)
            if named:
                current = dlls.setdefault(named.group(1).lower(), set())
            elif current is not None and IMPORTED_NAME.match(line):
                current.add(IMPORTED_NAME.match(line).group(1))
            elif not line.strip():
                current = None
        return dlls

    def test_at_most_48_kib_stripped(self):
        with tempfile.TemporaryDirectory() as folder:
            stripped = os.path.join(folder, "Project1.exe")
            subprocess.run([STRIP, "-o", stripped, PROGRAM], check=True)
            size = os.path.getsize(stripped)
        print("Project1.exe stripped: %d bytes" % size)
        self.assertLessEqual(size, LARGEST)

    def test_no_link_time_and_windows_7_as_the_oldest(self):
        self.assertIn("Thu Jan  1 00:00:00 1970", re.search(r"^Time/Date\s+(.*)$", self.headers,
                                                            re.M).group(1))
        for name in ("MajorOSystemVersion", "MajorSubsystemVersion"):
            self.assertEqual(self.field(name), "6", name)
        for name in ("MinorOSystemVersion", "MinorSubsystemVersion"):
            self.assertEqual(self.field(name), "1", name)

    def test_imports_only_what_windows_7_has(self):
        dlls = self.imports()
        self.assertLessEqual(set(dlls), WINDOWS_7_DLLS)
        self.assertIn("SetWindowPos", dlls["user32.dll"])
        for dll, names in dlls.items():
            with self.subTest(dll):
                self.assertFalse(names & NEWER_THAN_WINDOWS_7)


if __name__ == "__main__":
    unittest.main(verbosity=2)
