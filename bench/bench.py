#!/usr/bin/env python3
"""Measures the program beside two references of the same window, on one private X server, in
one run: start to mapped window and to first frame, click to pixels, instructions to the first
frame, memory, idle cost and size; and the Windows program's start and size under Wine beside a
bare Win32 window. Prints tables of medians with their spread, and each figure of ours as a ratio
to the references."""

import argparse
import os
import select
import signal
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "support"))

from Xlib import X, display as xdisplay  # noqa: E402
from Xlib.ext import xtest  # noqa: E402

from process_state import cpu_and_switches, memory_kib, settle  # noqa: E402
from program import button_rect  # noqa: E402
from xsession import XSession  # noqa: E402

STRIP = (0, 8, 457, 41)


def patches_for_first_frame():
    """The display strip and two buttons; the zero button without the edge its focus may mark."""
    x0, y0, w0, h0 = button_rect(0)
    return [STRIP, (x0 + 5, y0 + 5, w0 - 10, h0 - 10), button_rect(36)]


class Screen:
    """Pixels read back from the server, and the map events of top-level windows."""

    def __init__(self, name):
        self.display = xdisplay.Display(name)
        self.root = self.display.screen().root
        self.root.change_attributes(event_mask=X.SubstructureNotifyMask)
        self.display.sync()

    def drain(self):
        while self.display.pending_events():
            self.display.next_event()

    def next_map(self, timeout):
        """The first top-level window mapped from now on, and when."""
        deadline = time.perf_counter() + timeout
        while time.perf_counter() < deadline:
            while self.display.pending_events():
                event = self.display.next_event()
                if event.type == X.MapNotify and event.event == self.root:
                    return event.window, time.perf_counter()
            select.select([self.display.fileno()], [], [], 0.01)
        raise TimeoutError("no window was mapped")

    def patch(self, origin, rect):
        x, y, width, height = rect
        return self.root.get_image(origin[0] + x, origin[1] + y, width, height, X.ZPixmap,
                                   0xffffffff).data

    def patches(self, origin, rects):
        return [self.patch(origin, rect) for rect in rects]

    def wait_for(self, origin, rects, expected, timeout):
        deadline = time.perf_counter() + timeout
        while self.patches(origin, rects) != expected:
            if time.perf_counter() > deadline:
                raise TimeoutError("the pixels never came")
            time.sleep(0.0005)
        return time.perf_counter()

    def origin_of(self, window):
        at = self.root.translate_coords(window, 0, 0)
        return at.x, at.y

    def click(self, origin, value):
        x, y, width, height = button_rect(value)
        xtest.fake_input(self.display, X.MotionNotify, x=origin[0] + x + width // 2,
                         y=origin[1] + y + height // 2)
        xtest.fake_input(self.display, X.ButtonPress, 1)
        xtest.fake_input(self.display, X.ButtonRelease, 1)
        self.display.flush()


class Program:
    """One program under measurement, with what its warm-up run learnt of its window."""

    def __init__(self, name, argv, env=None, frame_done=None):
        self.name, self.argv, self.env = name, argv, env
        self.frame_done = frame_done  # a function that returns when a frame is on the screen
        self.offset = None          # the client area within the mapped top-level window
        self.first_frame = None     # the patches as the finished first frame shows them
        self.after_click = None     # the display strip after a click on 17


def loaded_files(pid):
    files = set()
    with open("/proc/%d/maps" % pid) as file:
        for line in file:
            parts = line.split(None, 5)
            if len(parts) == 6 and ".so" in parts[5]:
                files.add(parts[5].strip())
    return sorted(files)


def stripped_size(path):
    with tempfile.TemporaryDirectory() as folder:
        copy = os.path.join(folder, "stripped")
        strip = "i686-w64-mingw32-strip" if path.endswith(".exe") else "strip"
        subprocess.run([strip, "-o", copy, path], check=True)
        return os.path.getsize(copy)


class Bench:
    def __init__(self, session, args):
        self.session, self.args = session, args
        self.screen = Screen(session.name)

    def start(self, program):
        self.screen.drain()
        started = time.perf_counter()
        process = self.session.start(program.argv, env=program.env or self.session.env,
                                     stderr=subprocess.DEVNULL)
        window, mapped = self.screen.next_map(30)
        origin = self.screen.origin_of(window)
        return process, started, mapped, window, origin

    def stop(self, process):
        self.session.end(process)
        self.session.processes.remove(process)

    def warm_up(self, program):
        process, _, _, window, origin = self.start(program)
        client = self.session.window_of(process)
        time.sleep(1.5)
        client_origin = self.screen.origin_of(client)
        program.offset = (client_origin[0] - origin[0], client_origin[1] - origin[1])
        program.first_frame = self.screen.patches(client_origin, patches_for_first_frame())
        self.screen.click(client_origin, 17)
        time.sleep(1)
        program.after_click = self.screen.patches(client_origin, [STRIP])
        self.stop(process)

    def timed_run(self, program):
        process, started, mapped, _, origin = self.start(program)
        client = (origin[0] + program.offset[0], origin[1] + program.offset[1])
        framed = self.screen.wait_for(client, patches_for_first_frame(), program.first_frame, 30)
        time.sleep(0.2)
        self.screen.click(client, 17)
        clicked = time.perf_counter()
        shown = self.screen.wait_for(client, [STRIP], program.after_click, 30)
        self.stop(process)
        return {"start to mapped (ms)": (mapped - started) * 1000,
                "start to first frame (ms)": (framed - started) * 1000,
                "click to pixels (ms)": (shown - clicked) * 1000}

    def steady_state(self, program):
        process, _, _, _, origin = self.start(program)
        client = (origin[0] + program.offset[0], origin[1] + program.offset[1])
        self.screen.wait_for(client, patches_for_first_frame(), program.first_frame, 30)
        time.sleep(1)
        figures = {}
        rss, anon = memory_kib(process.pid)
        figures["resident after first frame (MiB)"] = rss / 1024
        figures["anonymous after first frame (MiB)"] = anon / 1024
        for count in (10, self.args.clicks):
            self.clicks(client, count)
            settle(process.pid)
            rss, anon = memory_kib(process.pid)
            figures["resident after %d clicks (MiB)" % count] = rss / 1024
        settle(process.pid)
        before = cpu_and_switches(process.pid)
        time.sleep(self.args.idle)
        after = cpu_and_switches(process.pid)
        figures["idle %gs: CPU ticks" % self.args.idle] = after[0] - before[0]
        figures["idle %gs: context switches" % self.args.idle] = after[1] - before[1]
        files = loaded_files(process.pid)
        figures["shared libraries loaded"] = len(files)
        figures["of them Qt plugins"] = sum("/plugins/" in f for f in files)
        figures["libraries on disk (MiB)"] = sum(os.path.getsize(f) for f in files
                                                 if os.path.exists(f)) / 2 ** 20
        self.stop(process)
        return figures

    def clicks(self, client, count):
        """Clicks on 1 and 17 in turn, a thousand a second: as fast as any hand, and slow enough
        that each click is handled before the next arrives."""
        started = time.perf_counter()
        for i in range(count):
            self.screen.click(client, 17 if i % 2 else 1)
            self.screen.display.sync()
            delay = started + (i + 1) / 1000 - time.perf_counter()
            if delay > 0:
                time.sleep(delay)

    def instructions(self, program):
        """Instructions from exec until the first frame is on the screen, counted by callgrind.
        Where the program names the call that puts a frame on the screen, the count stops right
        after its first call, whatever the program does next; otherwise when the process ends,
        right after the first frame was seen."""
        with tempfile.TemporaryDirectory() as folder:
            out = os.path.join(folder, "callgrind.out")
            argv = ["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out]
            if program.frame_done:
                argv.append("--dump-after=" + program.frame_done)
            process, _, _, _, origin = self.start(Program(program.name, argv + program.argv,
                                                          program.env))
            client = (origin[0] + program.offset[0], origin[1] + program.offset[1])
            self.screen.wait_for(client, patches_for_first_frame(), program.first_frame, 300)
            process.send_signal(signal.SIGTERM)
            process.wait(120)
            self.session.processes.remove(process)
            first_part = out + ".1"
            with open(first_part if os.path.exists(first_part) else out) as file:
                for line in file:
                    if line.startswith(("summary:", "totals:")):
                        return int(line.split()[1]) / 1e6
        raise RuntimeError("callgrind wrote no total")


def spread(values):
    if not values:
        return "-"
    if len(values) == 1:
        return "%.1f" % values[0]
    return "%.1f (%.1f-%.1f)" % (statistics.median(values), min(values), max(values))


def measure(session, programs, args, label, results):
    bench = Bench(session, args)
    for program in programs:
        bench.warm_up(program)
    runs = {program.name: {} for program in programs}
    for _ in range(args.runs):
        for program in programs:
            for key, value in bench.timed_run(program).items():
                runs[program.name].setdefault(key, []).append(value)
    for program in programs:
        for key, values in runs[program.name].items():
            results.setdefault((label, key), {})[program.name] = values
    for program in programs:
        for key, value in bench.steady_state(program).items():
            results.setdefault((label, key), {})[program.name] = [value]
    if label == "no window manager" and args.callgrind:
        for program in programs:
            results.setdefault((label, "instructions to first frame (M)"), {})[program.name] = [
                bench.instructions(program)]


WINE = "Windows program under Wine"


def measure_wine(session, exes, args, results):
    """The Windows program and the bare Win32 window, started in turn under one Wine prefix."""
    env = dict(session.env)
    env.update(WINEPREFIX=os.path.join(session.scratch, "wine"), WINEDEBUG="-all",
               WINEDLLOVERRIDES="mscoree,mshtml=", DBUS_SESSION_BUS_ADDRESS="disabled:")
    # A persistent wineserver, as on a desktop where Windows programs already run.
    os.makedirs(env["WINEPREFIX"])
    subprocess.run(["wineserver", "-p"], env=env, check=True, timeout=30)
    programs = [Program(name, ["wine", exe], env) for name, exe in exes]
    try:
        subprocess.run(["wineboot", "-i"], env=env, check=True, timeout=180,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        bench = Bench(session, args)
        for program in programs:
            bench.warm_up(program)
        for _ in range(args.runs):
            for program in programs:
                for key, value in bench.timed_run(program).items():
                    results.setdefault((WINE, key), {}).setdefault(program.name, []).append(value)
    finally:
        subprocess.run(["wineserver", "-k"], env=env, timeout=30)
    for name, exe in exes:
        results.setdefault((WINE, "stripped executable (bytes)"), {})[name] = [
            stripped_size(exe)]


def wine_table(results, names):
    """The Windows rows: each figure of the program, of the bare Win32 window, and their ratio."""
    ours, bare = names
    lines = [WINE, "  %-42s %18s %18s %9s" % ("", ours, bare, "ratio")]
    for (label, key), values in results.items():
        if label != WINE:
            continue
        ratio = "-"
        if values.get(ours) and values.get(bare) and statistics.median(values[bare]):
            ratio = "%.2f" % (statistics.median(values[ours]) / statistics.median(values[bare]))
        lines.append("  %-42s %18s %18s %9s" % (key, spread(values.get(ours, [])),
                                                 spread(values.get(bare, [])), ratio))
    return "\n".join(lines)


def table(results, names):
    ours, plain, bare = names
    lines = ["%-44s %18s %18s %18s %9s %9s" % ("", ours, plain, bare, "/plain Qt", "/Xlib")]
    section = None
    for (label, key), values in results.items():
        if label == WINE:
            continue
        if label != section:
            lines.append(label)
            section = label
        row = [spread(values.get(name, [])) for name in names]
        ratios = []
        for other in (plain, bare):
            if values.get(ours) and values.get(other) and statistics.median(values[other]):
                ratios.append("%.2f" % (statistics.median(values[ours]) /
                                        statistics.median(values[other])))
            else:
                ratios.append("-")
        lines.append("  %-42s %18s %18s %18s %9s %9s" % (key, *row, *ratios))
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--program", required=True)
    parser.add_argument("--plain-qt", required=True)
    parser.add_argument("--xlib", required=True)
    parser.add_argument("--windows-exe")
    parser.add_argument("--windows-reference", help="the bare Win32 window, with --windows-exe")
    parser.add_argument("--runs", type=int, default=10)
    parser.add_argument("--clicks", type=int, default=10000)
    parser.add_argument("--idle", type=float, default=10)
    parser.add_argument("--no-callgrind", dest="callgrind", action="store_false")
    parser.add_argument("--quick", action="store_true", help="2 runs, short idle, few clicks")
    args = parser.parse_args()
    if args.quick:
        args.runs, args.clicks, args.idle = 2, 100, 1

    # Qt puts each frame on an X server through a shared-memory image; the bare Xlib window
    # draws on the server itself and is idle once its first frame is drawn.
    qt_frame = "xcb_shm_put_image"
    programs = [Program("project1", [args.program], frame_done=qt_frame),
                Program("plain Qt", [args.plain_qt], frame_done=qt_frame),
                Program("bare Xlib", [args.xlib])]
    names = [p.name for p in programs]
    results = {}
    for label, manager in (("no window manager", None), ("openbox", "openbox")):
        with XSession(window_manager=manager) as session:
            measure(session, programs, args, label, results)
    for program in programs:
        size = stripped_size(program.argv[0]) / 1024
        results.setdefault(("files", "stripped executable (KiB)"), {})[program.name] = [size]
    wine_programs = [("Project1.exe", args.windows_exe), ("bare Win32", args.windows_reference)]
    wine_programs = [(name, exe) for name, exe in wine_programs if exe]
    if wine_programs:
        with XSession(window_manager=None) as session:
            measure_wine(session, wine_programs, args, results)
    print(table(results, names))
    if len(wine_programs) == 2:
        print(wine_table(results, [name for name, _ in wine_programs]))


if __name__ == "__main__":
    main()
