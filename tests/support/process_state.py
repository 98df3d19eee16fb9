"""What a running process costs, read from /proc: CPU time, context switches and memory."""

import ctypes
import os
import signal
import struct
import time


def cpu_and_switches(pid):
    """CPU ticks and context switches of all the process's threads so far."""
    ticks = switches = 0
    for task in os.listdir("/proc/%d/task" % pid):
        with open("/proc/%d/task/%s/stat" % (pid, task)) as file:
            fields = file.read().rsplit(")", 1)[1].split()
        ticks += int(fields[11]) + int(fields[12])
        with open("/proc/%d/task/%s/status" % (pid, task)) as file:
            for line in file:
                if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                    switches += int(line.split()[1])
    return ticks, switches


def memory_kib(pid):
    """The resident set and its anonymous part, in KiB."""
    values = {}
    with open("/proc/%d/status" % pid) as file:
        for line in file:
            key, _, rest = line.partition(":")
            if key in ("VmRSS", "RssAnon"):
                values[key] = int(rest.split()[0])
    return values["VmRSS"], values["RssAnon"]


def settle(pid, quiet=0.3, timeout=60):
    """Waits until the process has handled what it was given and used no CPU time for a while."""
    deadline = time.monotonic() + timeout
    last, since = cpu_and_switches(pid)[0], time.monotonic()
    while time.monotonic() - since < quiet:
        if time.monotonic() > deadline:
            raise AssertionError("the process never became idle")
        time.sleep(0.05)
        now = cpu_and_switches(pid)[0]
        if now != last:
            last, since = now, time.monotonic()


def _parents():
    """Each process's parent, by process id, from one reading of /proc."""
    parents = {}
    for entry in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open("/proc/%s/stat" % entry) as file:
                parents[int(entry)] = int(file.read().rsplit(")", 1)[1].split()[1])
        except OSError:
            continue
    return parents


def children(pid):
    """The ids of a process's own children."""
    return [child for child, parent in _parents().items() if parent == pid]


def ended(pid):
    """True once the process is gone or only waits to be reaped."""
    try:
        with open("/proc/%d/stat" % pid) as file:
            return file.read().rsplit(")", 1)[1].split()[0] in ("Z", "X")
    except OSError:
        return True


def stop(pid):
    """Asks a process to end, or ends it where it cannot hear the asking: a compositor may
    start its X server with the termination signal blocked (weston does)."""
    try:
        with open("/proc/%d/status" % pid) as file:
            blocked = int(next(line for line in file if line.startswith("SigBlk:")).split()[1], 16)
        os.kill(pid, signal.SIGKILL if blocked & (1 << (signal.SIGTERM - 1)) else signal.SIGTERM)
    except (OSError, StopIteration):
        pass


def adopt_orphans():
    """Makes this process the one that the orphans among its descendants come to."""
    PR_SET_CHILD_SUBREAPER = 36
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0)


def end_adopted(timeout=10):
    """Ends and reaps the processes that came to this one as orphans; a process started here
    (subprocess) has been waited for by then and is no child any more."""
    adopted = children(os.getpid())
    for pid in adopted:
        stop(pid)
    deadline = time.monotonic() + timeout
    for pid in adopted:
        while not ended(pid) and time.monotonic() < deadline:
            time.sleep(0.02)
        if not ended(pid):
            os.kill(pid, signal.SIGKILL)
        try:
            os.waitpid(pid, 0)
        except ChildProcessError:
            pass


def family(pids):
    """The processes and all their descendants."""
    parents = _parents()
    found, todo = [], list(pids)
    while todo:
        pid = todo.pop()
        found.append(pid)
        todo.extend(child for child, parent in parents.items() if parent == pid)
    return found


def _threads(pids):
    """Each thread's (asleep, context switches), by (process, thread); gone ones left out."""
    seen = {}
    for pid in pids:
        try:
            tasks = os.listdir("/proc/%d/task" % pid)
        except OSError:
            continue
        for task in tasks:
            try:
                with open("/proc/%d/task/%s/status" % (pid, task)) as file:
                    fields = dict(line.split(":", 1) for line in file if ":" in line)
            except OSError:
                continue
            state = fields["State"].split()[0]
            switches = int(fields["voluntary_ctxt_switches"]) + int(fields["nonvoluntary_ctxt_switches"])
            seen[(pid, task)] = (state in ("S", "I", "T", "t", "Z"), switches, fields["Name"].strip())
    return seen


def restless(pids, moment=0.01):
    """The names of the threads of the processes that did not sleep through one moment: awake
    before or after it, switched in between, begun or ended. A thread that is woken (an event
    written to its socket, a timer) becomes runnable at once, so none of them restless means
    that nothing was under way among them at that moment."""
    before = _threads(pids)
    time.sleep(moment)
    after = _threads(pids)
    return sorted({(after.get(key) or before[key])[2] for key in before.keys() | after.keys()
                   if before.get(key) != after.get(key) or not after[key][0]})


# The event loop's wait: poll(fds, count, milliseconds) or ppoll(fds, count, timespec, mask).
POLL = {"x86_64": 7}
PPOLL = {"x86_64": 271, "aarch64": 73}


def next_timer(pid):
    """Seconds until the process's main thread wakes on its own, as its event loop's wait says:
    None when it waits for input alone; 0 when it is not waiting in the loop's wait."""
    machine = os.uname().machine
    try:
        with open("/proc/%d/syscall" % pid) as file:
            fields = file.read().split()
    except OSError:
        return None  # ended
    if not fields or fields[0] in ("running", "-1"):
        return 0
    number, arguments = int(fields[0]), [int(value, 16) for value in fields[1:7]]
    if number == POLL.get(machine):
        milliseconds = arguments[2] & 0xffffffff  # an int, shown in the register's width
        milliseconds -= (1 << 32) if milliseconds >= 1 << 31 else 0
        return None if milliseconds < 0 else milliseconds / 1000
    if number == PPOLL.get(machine):
        if arguments[2] == 0:
            return None
        with open("/proc/%d/mem" % pid, "rb") as memory:
            memory.seek(arguments[2])
            seconds, nanoseconds = struct.unpack("qq", memory.read(16))
        return seconds + nanoseconds / 1e9
    return 0
