"""The Debian package on a fresh Debian of the release this machine runs: a minimal system made by
debootstrap from the mirror this machine's apt uses, the package installed there by apt alone,
the installed program started on the test's own X server and compared with the build's own
program, then purged again with nothing left behind but what the system's own packages recommend.
piuparts, Debian's own installation tester, runs its install and purge test on its own copy of
that system.

Needs root (debootstrap, chroot) and the mirror. The packages it downloads are kept in a cache
folder between runs."""

import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

from Xlib import X

from program import BLUE, CLIENT, LABEL, RunningProgram, button_rect, face_of
from window_icon import icon_images, desktop_icon_images
from xsession import XSession

BUILD = os.path.abspath(sys.argv.pop(1))
CACHE = os.path.abspath(sys.argv.pop(1))
SKIPPED = 77
# What a system changes by itself while apt works, and what this test puts there.
VOLATILE = ("var/cache/", "var/lib/apt/", "var/lib/dpkg/", "var/log/", "tmp/", "run/",
            "var/cache/debconf/", "etc/ld.so.cache")


def run(*argv, timeout=900, **options):
    result = subprocess.run(argv, capture_output=True, text=True, timeout=timeout, **options)
    if result.returncode != 0:
        raise AssertionError("%s failed (%d):\n%s%s" % (" ".join(argv), result.returncode,
                                                         result.stdout[-3000:], result.stderr[-3000:]))
    return result.stdout


def release_codename():
    """The code name of the release this machine runs, as os-release names it."""
    with open("/etc/os-release") as release:
        fields = dict(line.rstrip("\n").split("=", 1) for line in release if "=" in line)
    codename = fields.get("VERSION_CODENAME", "").strip("\"'")
    if not codename:
        raise AssertionError("/etc/os-release names no VERSION_CODENAME")
    return codename



def debian_mirror(suite):
    """The first Debian mirror apt's sources name for the main archive of this release."""
    entries = []
    for path in ["/etc/apt/sources.list"] + sorted(glob.glob("/etc/apt/sources.list.d/*.list")):
        if os.path.exists(path):
            with open(path) as listing:
                lines = listing.readlines()
            for line in lines:
                words = re.sub(r"\[[^]]*\]", "", line.split("#")[0]).split()
                if len(words) >= 4 and words[0] == "deb":
                    entries.append((words[1], words[2:3]))
    for path in sorted(glob.glob("/etc/apt/sources.list.d/*.sources")):
        with open(path) as listing:
            stanzas = listing.read().split("\n\n")
        for stanza in stanzas:
            fields = dict(re.findall(r"^([A-Za-z-]+):\s*(.*)$", stanza, re.M))
            if "deb" in fields.get("Types", "").split() and fields.get("Enabled", "yes") != "no":
                for uri in fields.get("URIs", "").split():
                    entries.append((uri, fields.get("Suites", "").split()))
    for uri, suites in entries:
        if suite in suites and "security" not in uri:
            return uri
    raise AssertionError("apt's sources name no mirror for %s" % suite)


def files_of(root):
    """Every path in the system, but those that change by themselves."""
    found = set()
    for top, folders, names in os.walk(root):
        relative = os.path.relpath(top, root)
        for name in folders + names:
            path = os.path.normpath(os.path.join(relative, name))
            if not any((path + "/").startswith(v) or path == v.rstrip("/") for v in VOLATILE):
                found.add(path)
    return found


class FreshSystem(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        started = time.monotonic()
        cls.work = tempfile.mkdtemp(prefix="project1-fresh-", dir=BUILD)
        try:
            cls.make_system()
        except BaseException:
            shutil.rmtree(cls.work, ignore_errors=True)
            raise
        print("fresh system ready in %.0f s" % (time.monotonic() - started), flush=True)

    @classmethod
    def make_system(cls):
        run("cpack", "-G", "DEB", "-B", cls.work, "--config",
            os.path.join(BUILD, "CPackConfig.cmake"), cwd=BUILD)
        [cls.deb] = glob.glob(os.path.join(cls.work, "*.deb"))
        cls.suite = release_codename()
        cls.mirror = debian_mirror(cls.suite)
        # Each release keeps its own downloads, should one cache folder serve several.
        cls.cache = os.path.join(CACHE, cls.suite)
        cls.root = os.path.join(cls.work, "root")
        debs = os.path.join(cls.cache, "debootstrap")
        os.makedirs(debs, exist_ok=True)
        run("debootstrap", "--variant=minbase", "--cache-dir=" + debs, cls.suite, cls.root,
            cls.mirror)
        cls.pristine = os.path.join(cls.work, "pristine")
        run("cp", "-a", "--reflink=auto", cls.root, cls.pristine)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, ignore_errors=True)

    def in_system(self, *argv, timeout=900):
        env = {"PATH": "/usr/sbin:/usr/bin:/sbin:/bin", "HOME": "/root", "LC_ALL": "C.UTF-8",
               "DEBIAN_FRONTEND": "noninteractive"}
        return run("chroot", self.root, *argv, timeout=timeout, env=env)

    def apt(self, *arguments):
        """apt-get in the fresh system, with the downloaded packages and lists kept in the cache."""
        archives = os.path.join(self.root, "var/cache/apt/archives")
        cached = os.path.join(self.cache, "apt")
        os.makedirs(cached, exist_ok=True)
        for deb in glob.glob(os.path.join(cached, "*.deb")):
            shutil.copy(deb, archives)
        try:
            return self.in_system("apt-get", "-q", "-y", "-o", "Acquire::Retries=3", *arguments)
        finally:
            # The cache keeps what the mirror still offers: autoclean drops outdated versions.
            self.in_system("apt-get", "-q", "autoclean")
            kept = {os.path.basename(deb) for deb in glob.glob(os.path.join(archives, "*.deb"))}
            for name in set(os.listdir(cached)) - kept:
                os.remove(os.path.join(cached, name))
            for name in kept - set(os.listdir(cached)):
                shutil.copy(os.path.join(archives, name), cached)
            self.in_system("apt-get", "clean")

    def installed_packages(self):
        listing = self.in_system("dpkg-query", "-W", "-f", "${Package} ${db:Status-Status}\n")
        return {line.split()[0] for line in listing.splitlines() if line.endswith(" installed")}

    def test_apt_installs_it_the_program_runs_and_purge_leaves_nothing(self):
        before_files = files_of(self.root)
        before_packages = self.installed_packages()
        shutil.copy(self.deb, os.path.join(self.root, "tmp"))
        self.apt("update")
        self.apt("install", "--no-install-recommends", "/tmp/" + os.path.basename(self.deb))
        added = sorted(self.installed_packages() - before_packages)
        print("apt installed %d packages with project1: %s" % (len(added), " ".join(added)))
        self.assertIn("project1", added)

        self.check_installed_program_against_build()

        self.apt("purge", "--autoremove", "project1")
        kept = self.installed_packages() - before_packages
        if kept:
            # apt keeps what the fresh system's own packages recommend or suggest once it is there
            # (libc6 recommends libidn2-0, which Qt's libraries bring); told to ignore those
            # relations, it would take exactly these away.
            removable = self.in_system(
                "apt-get", "-s", "-o", "APT::AutoRemove::RecommendsImportant=false",
                "-o", "APT::AutoRemove::SuggestsImportant=false", "autoremove")
            removable = {name.split(":")[0] for name in re.findall(r"^Remv (\S+)", removable, re.M)}
            self.assertEqual(kept - removable, set(), "packages the purge left")
            print("apt keeps %s, which the fresh system's own packages recommend"
                  % " ".join(sorted(kept)))
            self.apt("purge", *sorted(kept))
        self.assertEqual(self.installed_packages(), before_packages)
        left = sorted(files_of(self.root) ^ before_files)
        self.assertEqual(left, [], "files the purge left or took away")

    def test_piuparts_installs_and_purges_it(self):
        if not shutil.which("piuparts"):
            self.skipTest("piuparts is not installed")
        # piuparts copies the fresh system as it is, with the packages downloaded before.
        archives = os.path.join(self.pristine, "var/cache/apt/archives")
        for deb in glob.glob(os.path.join(self.cache, "apt", "*.deb")):
            shutil.copy(deb, archives)
        log = os.path.join(self.work, "piuparts.log")
        try:
            run("piuparts", "--distribution", self.suite, "--mirror", self.mirror,
                "--existing-chroot", self.pristine, "--no-upgrade-test", "--tmpdir", self.work,
                "--log-file", log, self.deb)
        finally:
            if os.path.exists(log):
                with open(log) as lines:
                    print("".join(line for line in lines if " INFO: PASS" in line or "FAIL" in line
                                  or "ERROR" in line).strip())

    def check_installed_program_against_build(self):
        with XSession(window_manager="openbox") as session:
            built = RunningProgram(session, os.path.join(BUILD, "bin", "project1"))
            expected, _, _ = built.shot()
            title = session.property(built.window, "WM_NAME")
            session.client_message(built.window, "_NET_CLOSE_WINDOW", [X.CurrentTime, 2])
            self.assertEqual(built.process.wait(10), 0)

            # A user's bare environment; the X server's abstract socket reaches into the chroot.
            environment = {"DISPLAY": session.name, "HOME": "/root", "PATH": "/usr/bin:/bin"}
            installed = RunningProgram(session, [shutil.which("chroot"), self.root, "/usr/bin/project1"],
                                       env=environment)
            self.assertEqual(session.geometry(installed.window)[2:], CLIENT)
            self.assertEqual(session.property(installed.window, "WM_NAME"), title)
            shot, _, _ = installed.shot()
            for value in range(37):
                x, y, width, height = button_rect(value)
                for px, py in ((x + 4, y + 4), (x + width - 5, y + height - 5)):
                    self.assertEqual(shot.pixel(shot.x + px, shot.y + py), face_of(value))
            x, y, _, height = LABEL
            self.assertGreater(shot.count(BLUE, shot.x + x, shot.y + y, CLIENT[0], height), 200,
                               "the golden line has hardly any ink")
            pixels = range(0, len(expected.data), 4)
            differing = sum(shot.data[p:p + 3] != expected.data[p:p + 3] for p in pixels)
            self.assertEqual(differing, 0, "pixels that differ from the build's own program")
            shown = icon_images(session, installed.window)
            named = desktop_icon_images(self.root)
            self.assertTrue(shown)
            self.assertEqual(shown, {size: named.get(size) for size in shown})
            session.client_message(installed.window, "_NET_CLOSE_WINDOW", [X.CurrentTime, 2])
            self.assertEqual(installed.process.wait(10), 0)

if __name__ == "__main__":
    if os.geteuid() != 0 or not shutil.which("debootstrap"):
        print("skipped: a fresh system needs root and debootstrap")
        sys.exit(SKIPPED)
    unittest.main(verbosity=2)
