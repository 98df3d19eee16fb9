"""Windows programs under Wine on a test's X session."""

import os
import subprocess

from xsession import SessionTestCase


class Wine:
    """A fresh Wine prefix in the session's scratch folder, and Windows programs run in it."""

    def __init__(self, session):
        self.env = dict(session.env)
        self.env.update(WINEPREFIX=os.path.join(session.scratch, "wine"), WINEDEBUG="-all",
                        WINEDLLOVERRIDES="mscoree,mshtml=", DBUS_SESSION_BUS_ADDRESS="disabled:")
        subprocess.run(["wineboot", "-i"], env=self.env, check=True, timeout=180,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def run(self, *argv, timeout=120):
        return subprocess.run(["wine", *argv], env=self.env, timeout=timeout,
                              capture_output=True, text=True, errors="replace")

    def close(self):
        """Ends the prefix's wineserver and every Windows process it still runs."""
        subprocess.run(["wineserver", "-k"], env=self.env, timeout=30)
        subprocess.run(["wineserver", "-w"], env=self.env, timeout=30)


class WineSessionTestCase(SessionTestCase):
    """Tests that share one X session, under openbox, and one Wine prefix for all of the class."""

    window_manager = "openbox"

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        try:
            cls.wine = Wine(cls.session)
        except BaseException:
            super().tearDownClass()
            raise

    @classmethod
    def tearDownClass(cls):
        try:
            cls.wine.close()
        finally:
            super().tearDownClass()
