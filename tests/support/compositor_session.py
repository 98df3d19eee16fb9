"""A Wayland compositor with its XWayland, for tests that run X11 programs on a Wayland desktop:
the X side as an XSession (the program, its windows, the requests), the pixels from the
compositor itself, since an XWayland root window shows none of what the compositor draws.

Every process is started here and ended here by its own id; each compositor picks its own
Wayland socket and X display number."""

import os
import re
import shutil
import signal
import subprocess
import tempfile

import Xlib.ext
from Xlib import display

from png import read_png
from process_state import ended, stop
from xsession import Screenshot, Timeout, XSession, wait_until

SCREEN = (1024, 768)
UNPRIVILEGED = 65534  # sway refuses to run as root: it runs as nobody
X11_SOCKETS = "/tmp/.X11-unix"


def screenshot_from_rows(width, height, channels, rows, left, top, right, bottom):
    """A Screenshot (blue, green, red, pad bytes) of a rectangle of RGB(A) rows."""
    data = bytearray()
    for y in range(top, bottom):
        row = rows[y]
        for x in range(left, right):
            red, green, blue = row[x * channels:x * channels + 3]
            data += bytes((blue, green, red, 0))
    return Screenshot(left, top, right - left, bottom - top, bytes(data))


class CompositorSession(XSession):
    """One compositor of the given kind, with XWayland, as an X session."""

    def __init__(self, kind):
        self.kind = kind
        super().__init__(window_manager=None)
        try:
            self.wait_for_managing(kind)
        except BaseException:
            self.close()
            raise

    def _start_server(self, screen, dpi):
        # X servers listen in /tmp/.X11-unix, which a booted system makes (systemd-tmpfiles) and
        # a bare container may lack; weston and KWin leave their XWayland without a socket there.
        if not os.path.isdir(X11_SOCKETS):
            os.makedirs(X11_SOCKETS, exist_ok=True)
            os.chmod(X11_SOCKETS, 0o1777)
        self.env["XDG_SESSION_TYPE"] = "wayland"
        self.display_file = os.path.join(self.scratch, "x-display")
        getattr(self, "_start_" + self.kind.split("-")[0])()
        self.window_manager = self.compositor
        try:
            name = wait_until(self._x_display_name, 30, "the compositor's XWayland display")
            self.name = name
            self.env["DISPLAY"] = name
            self.display = wait_until(lambda: self._connect(name), 30, "XWayland to answer")
        except Timeout as timeout:
            raise Timeout("%s (%r); %s said: %s" % (timeout, getattr(self, "connect_problem", None),
                                                    self.kind, self._log_tail())) from None
        self.root = self.display.screen().root

    def _connect(self, name):
        if self.compositor.poll() is not None:
            raise RuntimeError("%s ended with status %s: %s" % (
                self.kind, self.compositor.returncode, self._log_tail()))
        try:
            return display.Display(name)
        except Exception as problem:
            self.connect_problem = problem
            return None

    def _x_display_name(self):
        if self.compositor.poll() is not None:
            raise RuntimeError("%s ended with status %s: %s" % (
                self.kind, self.compositor.returncode, self._log_tail()))
        try:
            with open(self.display_file) as file:
                names = file.read().split()
        except FileNotFoundError:
            return None
        if len(names) > 1:
            self.wayland_name = names[1]  # the socket the compositor chose for itself
        if len(names) > 2:
            self.announcer_pid = int(names[2])
        return names[0] if names and names[0].startswith(":") else None

    def _log_tail(self):
        return self.window_manager_said()

    def _launch(self, argv, env, **options):
        self.window_manager_log = os.path.join(self.scratch, "compositor.log")
        log = open(self.window_manager_log, "w")
        self.compositor = self.start(argv, env=env, stdout=log, stderr=subprocess.STDOUT, **options)
        log.close()

    def _announcer(self, stay):
        """A command that the compositor runs in its session: it writes the X display's and the
        Wayland socket's names, and its own process id when it stays for the session's life
        (kwin_wayland ends with it); close() ends it by that id."""
        if stay:
            return "echo $DISPLAY $WAYLAND_DISPLAY $$ > %s; exec sleep 100000" % self.display_file
        return "echo $DISPLAY $WAYLAND_DISPLAY > %s" % self.display_file

    # --- the compositors -------------------------------------------------------------------------

    def _start_weston(self):
        self.env["WAYLAND_DISPLAY"] = "wayland-project1"
        self._launch(["weston", "--backend=headless-backend.so", "--use-pixman", "--xwayland", "--debug",
                      "--socket=" + self.env["WAYLAND_DISPLAY"], "--idle-time=0",
                      "--width=%d" % SCREEN[0], "--height=%d" % SCREEN[1]], self.env)
        self._announced_in_log(r"xserver listening on display (:\d+)")

    def _start_sway(self):
        home = os.path.join(self.scratch, "sway")
        os.makedirs(home, mode=0o700)
        os.chown(home, UNPRIVILEGED, UNPRIVILEGED)
        os.chmod(self.scratch, 0o711)
        open(self.display_file, "w").close()
        os.chown(self.display_file, UNPRIVILEGED, UNPRIVILEGED)
        config = os.path.join(home, "config")
        with open(config, "w") as file:
            file.write("output HEADLESS-1 resolution %dx%d position 0 0\n" % SCREEN)
            file.write("xwayland enable\n")
            # root's X clients (the test, the program) are let into the unprivileged XWayland.
            file.write("exec sh -c 'xhost +si:localuser:root; %s'\n" % self._announcer(stay=False))
        os.chown(config, UNPRIVILEGED, UNPRIVILEGED)
        self.wayland_dir = home
        env = dict(self.env, HOME=home, XDG_RUNTIME_DIR=home, WLR_BACKENDS="headless",
                   WLR_RENDERER="pixman", WLR_LIBINPUT_NO_DEVICES="1",
                   WAYLAND_DISPLAY="wayland-project1")
        env.pop("DISPLAY", None)
        self.sway_env = env
        self._launch(["setpriv", "--reuid=%d" % UNPRIVILEGED, "--regid=%d" % UNPRIVILEGED,
                      "--clear-groups", "sway", "-c", config], env)

    def _start_host(self):
        """An Xvfb of the compositor's own, whose screen shows the compositor's output."""
        self.host = XSession(screen="%dx%d" % (SCREEN[0] + 64, SCREEN[1] + 64), window_manager=None)
        # python-xlib's RandR events collide with the event codes of a nested compositor's
        # XWayland; the tests need no RandR.
        Xlib.ext.__extensions__ = [ext for ext in Xlib.ext.__extensions__ if ext[0] != "RANDR"]

    def _start_kwin(self):
        # Nested in an Xvfb: KWin 6 serves its screenshot interface only when it composites
        # with OpenGL, which its virtual output gives only on a machine with a GPU's render node.
        self._start_host()
        # Debian's kwin_wayland carries a file capability that a container may refuse to run;
        # a plain copy of the binary runs.
        copy = os.path.join(self.scratch, "kwin_wayland")
        shutil.copy(shutil.which("kwin_wayland"), copy)
        env = dict(self.env, QT_QPA_PLATFORM="wayland")
        self.env["WAYLAND_DISPLAY"] = "wayland-project1"
        self._launch([copy, "--x11-display", self.host.name, "--xwayland",
                      "--socket", self.env["WAYLAND_DISPLAY"],
                      "--width", str(SCREEN[0]), "--height", str(SCREEN[1]),
                      "--exit-with-session", "sh -c '%s'" % self._announcer(stay=True)], env)
        self.session_leader = True

    def _start_mutter(self):
        self._start_host()
        env = dict(self.env, DISPLAY=self.host.name, MUTTER_DEBUG_DUMMY_MODE_SPECS="%dx%d" % SCREEN)
        self.env["WAYLAND_DISPLAY"] = "wayland-project1"
        self._launch(["mutter", "--wayland", "--nested", "--wayland-display",
                      self.env["WAYLAND_DISPLAY"]], env)
        self._announced_in_log(r"Using public X11 display (:\d+)")
        # Its XWayland lets in only the clients with its cookie.
        cookie = wait_until(lambda: [name for name in os.listdir(self.scratch)
                                     if name.startswith(".mutter-Xwaylandauth")], 30, "mutter's cookie")
        listed = subprocess.run(["xauth", "-f", os.path.join(self.scratch, cookie[0]), "list"],
                                check=True, capture_output=True, text=True, timeout=10).stdout
        # python-xlib fails on the cookie file's wildcard entry: ours holds the local one only.
        ours = os.path.join(self.scratch, "xauthority")
        with open(self.display_file) as file:
            name = file.read().strip()
        subprocess.run(["xauth", "-f", ours, "add", name, ".", listed.split()[-1]], check=True,
                       timeout=10, capture_output=True)
        self.env["XAUTHORITY"] = os.environ["XAUTHORITY"] = ours

    def _announced_in_log(self, pattern):
        log = os.path.join(self.scratch, "compositor.log")

        def announced():
            with open(log, errors="replace") as file:
                found = re.search(pattern, file.read())
            if found:
                with open(self.display_file, "w") as file:
                    file.write(found.group(1))
            return found
        try:
            wait_until(announced, 30, "the compositor's XWayland")
        except Timeout as timeout:
            raise Timeout("%s; %s said: %s" % (timeout, self.kind, self._log_tail())) from None

    # --- the user's own requests -------------------------------------------------------------

    def focus_as_user(self, window):
        """Gives a window the focus as the user would through the compositor, where it does
        not follow _NET_ACTIVE_WINDOW (sway only marks such a window urgent); False elsewhere."""
        if self.kind != "sway":
            return False
        socket = [name for name in os.listdir(self.wayland_dir) if name.startswith("sway-ipc.")]
        subprocess.run(["setpriv", "--reuid=%d" % UNPRIVILEGED, "--regid=%d" % UNPRIVILEGED,
                        "--clear-groups", "swaymsg", "-s", os.path.join(self.wayland_dir, socket[0]),
                        "[id=%d] focus" % window.id], env=self.sway_env, check=True, timeout=10,
                       stdout=subprocess.DEVNULL)
        return True

    # --- pixels ------------------------------------------------------------------------------

    def on_screen(self, window):
        """weston 10 tells its XWayland where it placed a new window only when the window's view
        changes after it was shown. A window whose first contents come in one commit (as under
        load) keeps its frame at (0, 0) on the X server, while the screen shows it where the
        shell put it. The compositor's own scene graph says where that is."""
        placed = self.geometry(window)
        if self.kind != "weston":
            return placed
        outer = self.top_level(window).get_geometry()
        title = (self.property(window, "_NET_WM_NAME") or self.property(window, "WM_NAME") or b"")
        title = title.decode(errors="replace") if isinstance(title, bytes) else title
        # A closed window's view may linger below a new one, fading; a view takes a new size a
        # commit after its frame, and a title a moment after the window names itself: the
        # topmost of the best matches.
        size = (outer.width, outer.height)
        views = sorted((view for view in self._weston_views()
                        if view["title"] == title or view["size"] == size),
                       key=lambda view: (view["fading"], view["title"] != title, view["size"] != size))
        if not views:
            return placed
        left, top, width, height = placed
        x, y = views[0]["position"]
        return (x + left - outer.x, y + top - outer.y, width, height)

    def _weston_views(self):
        """The top-level windows in weston's scene graph (weston-debug's "scene-graph" scope), top
        first: title, position, size, and whether an animation fades it in or out."""
        dump = subprocess.run(["weston-debug", "scene-graph"], env=self.env, check=True, timeout=20,
                              capture_output=True).stdout.decode(errors="replace")
        views = []
        for block in re.split(r"\n\s*View \d+ ", dump)[1:]:
            window = re.match(r"\(.*?top-level window(?: '(.*)')?(?: of .*?)?, 0x", block)
            position = re.search(r"position: \((-?\d+), (-?\d+)\) -> \((-?\d+), (-?\d+)\)", block)
            if not (window and position):
                continue
            left, top, right, bottom = (int(v) for v in position.groups())
            views.append({"title": window.group(1), "position": (left, top),
                          "size": (right - left, bottom - top), "fading": "alpha:" in block})
        return views

    def screenshot(self, left=0, top=0, width=None, height=None):
        right = min(left + (width or SCREEN[0]), SCREEN[0])
        bottom = min(top + (height or SCREEN[1]), SCREEN[1])
        left, top = max(left, 0), max(top, 0)
        return getattr(self, "_screenshot_" + self.kind.split("-")[0])(left, top, right, bottom)

    def _screenshot_weston(self, left, top, right, bottom):
        folder = tempfile.mkdtemp(dir=self.scratch)
        try:
            subprocess.run(["weston-screenshooter"], cwd=folder, env=self.env, check=True,
                           timeout=20, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            shot = os.path.join(folder, os.listdir(folder)[0])
            return screenshot_from_rows(*read_png(shot), left, top, right, bottom)
        finally:
            shutil.rmtree(folder, ignore_errors=True)

    def _screenshot_sway(self, left, top, right, bottom):
        result = subprocess.run(
            ["setpriv", "--reuid=%d" % UNPRIVILEGED, "--regid=%d" % UNPRIVILEGED, "--clear-groups",
             "grim", "-t", "ppm", "-"], env=dict(self.sway_env, WAYLAND_DISPLAY=self.wayland_name),
            check=True, timeout=20,
            capture_output=True)
        header = result.stdout.split(b"\n", 3)
        width, height = (int(v) for v in header[1].split())
        pixels = header[3]
        rows = [pixels[y * width * 3:(y + 1) * width * 3] for y in range(height)]
        return screenshot_from_rows(width, height, 3, rows, left, top, right, bottom)

    def _screenshot_host(self, left, top, right, bottom):
        """The pixels of the compositor's output window on its Xvfb."""
        host = self.host

        def output_window():
            for child in host.root.query_tree().children:
                geometry = child.get_geometry()
                if (geometry.width, geometry.height) >= SCREEN and child.get_attributes().map_state:
                    return child
            return None
        output = wait_until(output_window, 10, "the compositor's output window")
        origin = output.translate_coords(host.root, 0, 0)
        shot = host.screenshot(left - origin.x, top - origin.y, right - left, bottom - top)
        return Screenshot(left, top, shot.width, shot.height, shot.data)

    _screenshot_kwin = _screenshot_mutter = _screenshot_host

    def close(self):
        try:
            self._end_session_helpers()
        finally:
            super().close()
            if getattr(self, "host", None):
                self.host.close()

    def _end_session_helpers(self):
        # The compositor's XWayland is ended first, while the compositor is there to reap it.
        compositor = getattr(self, "compositor", None)
        if compositor is not None and compositor.poll() is None:
            stopped = []
            for child in self.actors():
                try:
                    with open("/proc/%d/comm" % child) as file:
                        if file.read().strip() == "Xwayland":
                            stop(child)
                            stopped.append(child)
                except OSError:
                    pass
            wait_until(lambda: all(map(ended, stopped)), 10, "XWayland to end")
        if getattr(self, "session_leader", False) and getattr(self, "announcer_pid", None):
            try:
                os.kill(self.announcer_pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
