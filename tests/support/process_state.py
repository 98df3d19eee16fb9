"""What a running process costs, read from /proc: CPU time, context switches and memory."""

import os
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
