"""A private X server, an optional window manager and the programs under test, for tests that
use the program as a person would: real X input, real window-manager requests, screenshots.

Every process is started here and ended here by its own id; the X server picks its own display
number (-displayfd), so other X servers on the machine are never touched."""

import os
import shutil
import signal
import subprocess
import tempfile
import time
import unittest

from Xlib import X, Xatom, XK, Xutil, display, error, protocol
from Xlib.ext import xtest

from process_state import adopt_orphans, children, end_adopted, ended, family, next_timer, restless


WINDOW_MANAGER_COMMANDS = {
    "openbox": ["openbox", "--sm-disable"],
    "kwin-x11": ["kwin_x11", "--replace"],
    "mutter": ["mutter", "--x11", "--replace"],
    "metacity": ["metacity", "--replace"],
    "evilwm": ["evilwm", "-fn", "fixed"],  # its default font is missing on a bare X server
}
WINDOW_MANAGER_ENV = {
    # KWin takes only O2 (or O2ES) as "composite with OpenGL". KWin 5.27 ran uncomposited with
    # any other value; KWin 6 quits once it has failed to give the mode that KWIN_COMPOSE asks.
    "kwin-x11": {"QT_QPA_PLATFORM": "xcb", "KWIN_COMPOSE": "O2"},
}


class Timeout(AssertionError):
    pass


def wait_until(predicate, timeout=30.0, what="condition"):
    """Polls until predicate gives something true, and gives that. The limit only ends a hang:
    on a loaded machine a window manager or compositor may take seconds to act."""
    deadline = time.monotonic() + timeout
    while True:
        result = predicate()
        if result:
            return result
        if time.monotonic() > deadline:
            raise Timeout("timed out waiting for " + what)
        time.sleep(0.02)


class Screenshot:
    def __init__(self, x, y, width, height, data):
        self.x, self.y, self.width, self.height, self.data = x, y, width, height, data

    def pixel(self, x, y):
        """The colour at screen point (x, y) as (red, green, blue); None off the screen."""
        if not (self.x <= x < self.x + self.width and self.y <= y < self.y + self.height):
            return None
        offset = ((y - self.y) * self.width + (x - self.x)) * 4
        blue, green, red = self.data[offset], self.data[offset + 1], self.data[offset + 2]
        return (red, green, blue)

    def count(self, colour, left, top, width, height):
        return sum(1 for y in range(top, top + height) for x in range(left, left + width)
                   if self.pixel(x, y) == colour)


# The program's own pauses are all below a second; a timer due later than this is not one of them.
SOON = 5.0


def timer_soon(pid):
    due = next_timer(pid)
    return due is not None and due <= SOON


# A server or compositor may start helpers that leave their parent (wlroots starts XWayland
# so): they come to the test, which ends them with its sessions instead of leaving them behind.
adopt_orphans()


class XSession:
    open_sessions = 0

    def __init__(self, screen="1024x768", dpi=96, window_manager="openbox"):
        XSession.open_sessions += 1
        self.processes = []
        self.programs = []  # the programs under test, whose own timers count in settle()
        self.scratch = tempfile.mkdtemp(prefix="project1-x-")
        os.chmod(self.scratch, 0o700)
        self.env = dict(os.environ)
        for name in ("QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "QT_SCALE_FACTOR", "XAUTHORITY"):
            self.env.pop(name, None)
        self.env["XDG_RUNTIME_DIR"] = self.scratch
        self.env["XDG_CONFIG_HOME"] = os.path.join(self.scratch, "config")
        self.env["HOME"] = self.scratch
        try:
            self._start_server(screen, dpi)
            if window_manager:
                self.start_window_manager(window_manager)
        except BaseException:
            self.close()
            raise

    # --- processes ---------------------------------------------------------------------------

    def _start_server(self, screen, dpi):
        reader, writer = os.pipe()
        server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(writer), "-screen", "0", screen + "x24", "-dpi", str(dpi),
             "-nolisten", "tcp", "-noreset"],
            pass_fds=(writer,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=self.env)
        os.close(writer)
        self.processes.append(server)
        self.server = server
        number = b""
        while not number.endswith(b"\n"):
            chunk = os.read(reader, 16)
            if not chunk:
                raise RuntimeError("Xvfb did not start")
            number += chunk
        os.close(reader)
        self.name = ":" + number.decode().strip()
        self.env["DISPLAY"] = self.name
        self.display = display.Display(self.name)
        self.root = self.display.screen().root

    def start(self, argv, **options):
        options.setdefault("stdout", subprocess.DEVNULL)
        options.setdefault("stderr", subprocess.PIPE)
        process = subprocess.Popen(argv, env=options.pop("env", self.env), **options)
        self.processes.append(process)
        return process

    def start_window_manager(self, kind):
        # Its output goes to a file: a pipe that nobody reads would stop a talkative manager.
        self.window_manager_log = os.path.join(self.scratch, "window-manager.log")
        with open(self.window_manager_log, "w") as log:
            self.window_manager = self.start(self.window_manager_command(kind),
                                             env=dict(self.env, **WINDOW_MANAGER_ENV.get(kind, {})),
                                             stdout=log, stderr=subprocess.STDOUT)
        self.wait_for_managing(kind)

    def window_manager_said(self):
        """The end of what the window manager wrote."""
        try:
            with open(self.window_manager_log, errors="replace") as file:
                return file.read()[-2000:]
        except (AttributeError, FileNotFoundError):
            return ""

    def check_window_manager(self):
        """Fails, with what the window manager said, once it has ended."""
        manager = getattr(self, "window_manager", None)
        if manager is not None and manager.poll() is not None:
            raise AssertionError("the window manager ended with status %s: %s" % (
                manager.returncode, self.window_manager_said()))

    def wait_for_management(self, window, what="management"):
        """Waits until the window manager has adopted a window (WM_STATE)."""
        def managed():
            self.check_window_manager()
            return self.property(window, "WM_STATE") is not None
        wait_until(managed, what=what)

    def window_manager_command(self, kind):
        """How each window manager starts on a bare X server, with a configuration of the test's
        own where its default would wait for the user or need what a bare server lacks."""
        if kind == "twm":
            # twm's default asks the user to place each new window, holding the server grabbed
            # until then, and wants fonts that a bare X server lacks; "fixed" is built in.
            config = self.write_config("twmrc", 'RandomPlacement\nUsePPosition "on"\n' + "".join(
                '%s "fixed"\n' % font for font in
                ("TitleFont", "ResizeFont", "MenuFont", "IconFont", "IconManagerFont")))
            return ["twm", "-f", config]
        if kind == "fluxbox":
            # Its default style has fbsetbg set a wallpaper; with no wallpaper setter installed,
            # fbsetbg opens an xmessage window at a moment of its own, which takes the focus from
            # whatever a test focused. A style overlay in fluxbox's own folder leaves the root
            # alone; fluxbox makes the rest of its configuration as it always does.
            os.makedirs(os.path.join(self.scratch, ".fluxbox"), exist_ok=True)
            self.write_config(os.path.join(".fluxbox", "overlay"), "background: unset\n")
            return ["fluxbox"]
        if kind == "i3":
            # Debian's default configuration autostarts a session's helpers; none is wanted here.
            return ["i3", "-c", self.write_config("i3.config", "font pango:monospace 8\n")]
        return WINDOW_MANAGER_COMMANDS.get(kind, [kind])

    def write_config(self, name, text):
        path = os.path.join(self.scratch, name)
        with open(path, "w") as file:
            file.write(text)
        return path

    def wait_for_managing(self, what="the window manager", timeout=60.0):
        """Returns once the window manager really manages a new window: a probe of our own,
        which takes no input, is mapped, adopted (WM_STATE) and shown, then destroyed again.
        A window manager may hold the redirect or announce itself before it handles map requests,
        and drops those that come during its start; the probe asks again until one is taken."""
        probe = self.root.create_window(0, 0, 8, 8, 0, X.CopyFromParent,
                                        background_pixel=self.display.screen().black_pixel,
                                        event_mask=X.StructureNotifyMask)
        probe.set_wm_name("window-manager probe")
        probe.set_wm_hints(flags=Xutil.InputHint, input=0)
        probe.set_wm_normal_hints(flags=Xutil.PPosition | Xutil.USPosition, x=0, y=0)

        def adopted():
            try:
                return (probe.get_attributes().map_state == X.IsViewable
                        and self.property(probe, "WM_STATE") is not None)
            except error.BadWindow:
                return False

        deadline = time.monotonic() + timeout
        try:
            while True:
                if self.window_manager.poll() is not None:
                    raise RuntimeError("%s ended with status %s: %s" % (
                        what, self.window_manager.returncode, self.window_manager_said()))
                if probe.get_attributes().map_state == X.IsViewable:
                    probe.unmap()  # mapped before any window manager ran: show it to this one
                probe.map()
                self.display.sync()
                try:
                    wait_until(adopted, min(1.0, max(deadline - time.monotonic(), 0.05)),
                               what + " to manage a window")
                    return
                except Timeout:
                    if time.monotonic() > deadline:
                        raise
        finally:
            probe.destroy()
            self.display.sync()

    def actors(self):
        """The ids of the running processes this test started, and of all they started."""
        return [pid for pid in family(children(os.getpid())) if not ended(pid)]

    def settle(self, what="the desktop to come to rest"):
        """Returns once the X server, the window manager and the programs have handled all that
        was sent so far, and all that their handling caused in turn: after the server has taken
        this connection's requests, each thread of the session's processes sleeps through one
        and the same moment, and no program under test waits for a timer of its own."""
        self.display.sync()

        def at_rest_now():
            return (not restless(self.actors()) and
                    all(not timer_soon(process.pid) for process in self.programs if process.poll() is None))
        try:
            wait_until(at_rest_now, what=what)
        except Timeout as timeout:
            raise Timeout("%s; busy: %s" % (timeout, ", ".join(restless(self.actors())))) from None

    def end(self, process, timeout=10):
        """Ends one process by its id; gives its exit status."""
        if process.poll() is None:
            process.send_signal(signal.SIGTERM)
            try:
                process.wait(timeout)
            except subprocess.TimeoutExpired:
                process.kill()
        return process.wait()

    def close(self):
        for process in reversed(self.processes):
            self.end(process, timeout=5)
        for process in self.processes:
            for stream in (process.stdout, process.stderr):
                if stream:
                    stream.close()
        self.processes = []
        XSession.open_sessions -= 1
        if not XSession.open_sessions:
            end_adopted()
        try:
            self.display.close()
        except Exception:
            pass
        shutil.rmtree(self.scratch, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        self.close()

    # --- properties --------------------------------------------------------------------------

    def atom(self, name):
        return self.display.intern_atom(name)

    def atom_name(self, atom):
        return self.display.get_atom_name(atom)

    def property(self, window, name, kind=X.AnyPropertyType):
        try:
            value = window.get_full_property(self.atom(name), kind)
        except error.BadWindow:
            return None
        return None if value is None else value.value

    def atoms(self, window, name):
        value = self.property(window, name, Xatom.ATOM)
        return [] if value is None else [self.atom_name(atom) for atom in value]

    def supporting_wm(self):
        value = self.property(self.root, "_NET_SUPPORTING_WM_CHECK", Xatom.WINDOW)
        return value[0] if value is not None and len(value) else None

    def stacking(self):
        value = self.property(self.root, "_NET_CLIENT_LIST_STACKING", Xatom.WINDOW)
        return [] if value is None else list(value)

    def active_window(self):
        value = self.property(self.root, "_NET_ACTIVE_WINDOW", Xatom.WINDOW)
        return value[0] if value is not None and len(value) else 0

    # --- windows -----------------------------------------------------------------------------

    def client_windows(self, window=None):
        """The clients' top-level windows below a window: those a window manager adopted
        (WM_STATE, ICCCM), else those that name their process (_NET_WM_PID), as without a
        window manager. A frame may name a process too: mutter 48 draws its frames in a client
        of its own, mutter-x11-frames, whose frame windows hold the adopted ones."""
        window = window or self.root
        try:
            children = window.query_tree().children
        except error.BadWindow:
            return  # gone while the tree was walked
        for child in children:
            if self.property(child, "WM_STATE") is not None:
                yield child
                continue
            inner = list(self.client_windows(child))
            if inner:
                yield from inner
            elif self.property(child, "_NET_WM_PID"):
                yield child

    def window_of(self, process, timeout=15, title=None):
        """The top-level window of a started process, once it is mapped; or, for a process that
        starts the program under another (a tracer), the window with the given title."""
        def find():
            if process.poll() is not None:
                raise AssertionError("the program ended early with status %s: %s" % (
                    process.returncode, process.stderr.read().decode(errors="replace")))
            for window in self.client_windows():
                pid = self.property(window, "_NET_WM_PID", Xatom.CARDINAL)
                name = self.property(window, "WM_NAME")
                try:
                    viewable = window.get_attributes().map_state == X.IsViewable
                except error.BadWindow:
                    continue
                ours = (name == title.encode() if title else
                        pid is not None and pid[0] == process.pid)
                if ours and viewable:
                    return window
            return None
        return wait_until(find, timeout, "the window of process %d" % process.pid)

    def geometry(self, window):
        """The client area's (left, top, width, height) on the screen."""
        size = window.get_geometry()
        origin = window.translate_coords(self.root, 0, 0)
        return (-origin.x, -origin.y, size.width, size.height)

    def top_level(self, window):
        """The window's ancestor that is a child of the root: a window manager's frame, or itself."""
        while True:
            parent = window.query_tree().parent
            if parent.id == self.root.id:
                return window
            window = parent

    def on_screen(self, window):
        """The client area's (left, top, width, height) where a person sees it, for pixels; input
        goes by the server's geometry(). On an X server they are the same."""
        return self.geometry(window)

    def make_window(self, left, top, width, height, colour=0xff00ff, title="other"):
        window = self.root.create_window(left, top, width, height, 0, X.CopyFromParent,
                                         background_pixel=colour,
                                         event_mask=X.ExposureMask | X.StructureNotifyMask)
        window.set_wm_name(title)
        # Placed by the user (ICCCM's USPosition): the window manager keeps it where it asks.
        window.set_wm_normal_hints(flags=Xutil.USPosition | Xutil.PPosition, x=left, y=top)
        window.map()
        self.display.sync()
        return window

    def client_message(self, window, name, data, to=None):
        event = protocol.event.ClientMessage(window=window, client_type=self.atom(name),
                                             data=(32, (list(data) + [0] * 5)[:5]))
        mask = X.SubstructureRedirectMask | X.SubstructureNotifyMask
        (to or self.root).send_event(event, event_mask=mask if to is None else 0)
        self.display.sync()

    def activate(self, window):
        self.client_message(window, "_NET_ACTIVE_WINDOW", [1, X.CurrentTime, 0])

    # --- pixels and input --------------------------------------------------------------------

    def screenshot(self, left=0, top=0, width=None, height=None):
        """The pixels of a rectangle of the screen, as far as it lies on the screen."""
        screen = self.display.screen()
        right = min(left + (width or screen.width_in_pixels), screen.width_in_pixels)
        bottom = min(top + (height or screen.height_in_pixels), screen.height_in_pixels)
        left, top = max(left, 0), max(top, 0)
        image = self.root.get_image(left, top, right - left, bottom - top, X.ZPixmap, 0xffffffff)
        return Screenshot(left, top, right - left, bottom - top, image.data)

    def click(self, x, y, button=1):
        xtest.fake_input(self.display, X.MotionNotify, x=x, y=y)
        xtest.fake_input(self.display, X.ButtonPress, button)
        xtest.fake_input(self.display, X.ButtonRelease, button)
        self.display.sync()

    def key(self, name, *modifiers):
        codes = [self.display.keysym_to_keycode(XK.string_to_keysym(m)) for m in modifiers]
        code = self.display.keysym_to_keycode(XK.string_to_keysym(name))
        for modifier in codes:
            xtest.fake_input(self.display, X.KeyPress, modifier)
        xtest.fake_input(self.display, X.KeyPress, code)
        xtest.fake_input(self.display, X.KeyRelease, code)
        for modifier in reversed(codes):
            xtest.fake_input(self.display, X.KeyRelease, modifier)
        self.display.sync()


class SessionTestCase(unittest.TestCase):
    """Tests that share one X session, with the class's window manager, for all of the class."""

    window_manager = "openbox"

    @classmethod
    def setUpClass(cls):
        cls.session = XSession(window_manager=cls.window_manager)

    @classmethod
    def tearDownClass(cls):
        cls.session.close()
