"""The Debian package as a user gets it: built by cpack from the build, its metadata and files
looked at with dpkg-deb, the package judged by lintian and the program by hardening-check, its
desktop entry and AppStream file validated by Debian's validators, then installed by dpkg, with
nothing forced, into a throwaway root that knows this machine's packages, the installed program
started once, and removed again. Also the set-up's refusals:
cpack without the tools that find the dependencies, install-packages without root or sudo."""

import configparser
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

from Xlib import X

from program import CLIENT, RunningProgram
from window_icon import desktop_icon_images, icon_images
from xsession import XSession

BUILD = os.path.abspath(sys.argv.pop(1))
SOURCE = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
APP_ID = "example.c_seed_2610075d.Project1"
DESKTOP = "usr/share/applications/%s.desktop" % APP_ID
METAINFO = "usr/share/metainfo/%s.metainfo.xml" % APP_ID


def run(*argv, **options):
    return subprocess.run(argv, capture_output=True, text=True, timeout=120, **options)


def needed_libraries(program):
    """The shared libraries a program names in its dynamic section."""
    section = run("readelf", "--dynamic", "--wide", program).stdout
    return re.findall(r"\(NEEDED\)\s+Shared library: \[([^]]+)\]", section)


def package_of_library(name):
    """The package of this machine that holds a shared library of its own architecture."""
    multiarch = run("dpkg-architecture", "-qDEB_HOST_MULTIARCH").stdout.strip()
    found = run("dpkg-query", "-S", "*/%s/%s" % (multiarch, name))
    packages = {line.split(":")[0] for line in found.stdout.splitlines()}
    if len(packages) != 1:
        raise AssertionError("%s is in %s" % (name, packages or "no package"))
    return packages.pop()


# What appstreamcli may remark on the AppStream file, and why each is accepted.
ACCEPTED_APPSTREAM_REMARKS = {
    # The maintainers' domain is under .example, which the validator's list of top-level domains
    # lacks.
    "cid-maybe-not-rdns " + APP_ID,
    # AppStream 1.0's element for the developer, which AppStream 0.16 does not know yet; 1.0
    # asks for it and takes the older developer_name as out of date.
    "unknown-tag developer",
}

# Protections that a program can show only where the release's compiler flags and its C start
# files give them: hardening-check's name for each, its option not to require it, the flag
# dpkg-buildflags gives for it, and the note the linker marks the program with.
CHOSEN_BY_TOOLCHAIN = (
    ("Control flow integrity", "--nocfprotection", "-fcf-protection", "x86 feature: IBT, SHSTK"),
    ("Branch Protection", "--nobranchprotection", "-mbranch-protection=standard",
     "AArch64 feature: BTI, PAC"),
)


def compiler():
    with open(os.path.join(BUILD, "CMakeCache.txt")) as cache:
        for line in cache:
            if line.startswith("CMAKE_CXX_COMPILER:"):
                return line.split("=", 1)[1].strip()
    raise AssertionError("the build names no C++ compiler")


def start_files():
    """The C library's and the compiler's start files that gcc links into a PIE program."""
    names = ("Scrt1.o", "crti.o", "crtbeginS.o", "crtendS.o", "crtn.o")
    return [run(compiler(), "-print-file-name=" + name).stdout.strip() for name in names]


def own_objects():
    """The object files of the program's own code in the build."""
    return [os.path.join(top, name) for folder in ("window", "placement")
            for top, _, names in os.walk(os.path.join(BUILD, folder))
            for name in names if name.endswith(".o")]


class DebianPackage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory(prefix="project1-deb-")
        made = run("cpack", "-G", "DEB", "-B", cls.folder.name, "--config",
                   os.path.join(BUILD, "CPackConfig.cmake"), cwd=BUILD)
        if made.returncode != 0:
            cls.folder.cleanup()
            raise AssertionError(made.stdout + made.stderr)
        [cls.deb] = [os.path.join(cls.folder.name, f) for f in os.listdir(cls.folder.name)
                     if f.endswith(".deb")]

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def field(self, name):
        return run("dpkg-deb", "-f", self.deb, name).stdout.strip()

    def test_name_version_and_dependencies(self):
        self.assertEqual(self.field("Package"), "project1")
        self.assertEqual(self.field("Version"), "1.00-1")
        print("Depends:", self.field("Depends"))
        depends = self.field("Depends").split(", ")
        names = [d.split()[0] for d in depends]
        # The packages that hold the libraries the program links, as this release names them.
        for library in needed_libraries(os.path.join(BUILD, "bin", "project1")):
            self.assertIn(package_of_library(library), names, library)
        for package in ("qt6-qpa-plugins", "fonts-liberation2"):
            self.assertIn(package, names)
        # The program calls Qt's private API: it needs the ABI of the very Qt it was built with,
        # as the package of Qt's core library provides it.
        provided = run("dpkg-query", "-W", "-f", "${Provides}",
                       package_of_library("libQt6Core.so.6")).stdout.split(", ")
        abi = [p for p in provided if p.split()[0].endswith("-abi")]
        self.assertTrue(abi, "Qt's core library provides no ABI package: %s" % provided)
        for version in abi:
            self.assertIn(version, depends)
        # Everything it depends on is installed here, so dpkg would take it as it is.
        dry = run("dpkg", "--dry-run", "-i", self.deb)
        self.assertEqual(dry.returncode, 0, dry.stdout + dry.stderr)

    def test_files(self):
        listing = run("dpkg-deb", "-c", self.deb).stdout
        files = {line.split()[-1].lstrip("./") for line in listing.splitlines()
                 if not line.startswith("d")}
        expected = {"usr/bin/project1", DESKTOP, METAINFO, "usr/share/man/man1/project1.1.gz",
                    "usr/share/doc/project1/copyright", "usr/share/doc/project1/changelog.Debian.gz",
                    "usr/share/lintian/overrides/project1",
                    "usr/share/icons/hicolor/scalable/apps/%s.svg" % APP_ID}
        expected |= {"usr/share/icons/hicolor/%dx%d/apps/%s.png" % (s, s, APP_ID)
                     for s in (16, 22, 24, 32, 48, 64, 128, 256)}
        self.assertEqual(files, expected)

    def test_lintian_finds_nothing(self):
        # Its one override, for a changelog that closes no bug, is explained in the file itself.
        result = run("lintian", "-EIL", "+pedantic", "--tag-display-limit", "0", self.deb)
        self.assertEqual((result.returncode, result.stdout.strip()), (0, ""), result.stderr)

    def test_program_is_hardened(self):
        required = ["Position Independent Executable", "Stack protected", "Fortify Source functions",
                    "Read-only relocations", "Immediate binding"]
        options = []
        known_options = run("hardening-check", "--help").stdout
        flags = run("dpkg-buildflags", "--get", "CXXFLAGS",
                    env=dict(os.environ, DEB_BUILD_MAINT_OPTIONS="hardening=+all")).stdout.split()
        for name, option, flag, note in CHOSEN_BY_TOOLCHAIN:
            if flag not in flags:
                reason = "dpkg-buildflags gives no %s" % flag
            else:
                # The linker marks the program only if every object in it carries the note, the
                # C library's start files too; the program's own code must carry it regardless.
                objects = own_objects()
                self.assertTrue(objects, "no object files in the build")
                for code in objects:
                    self.assertIn(note, run("readelf", "--notes", code).stdout, code)
                lacking = [f for f in start_files() if note not in run("readelf", "--notes", f).stdout]
                reason = "the C start files %s carry no %s note" % (lacking, note) if lacking else ""
            if not reason:
                required.append(name)
            elif option in known_options:
                options.append(option)
                print("%s not required: %s" % (name, reason))
        with tempfile.TemporaryDirectory() as root:
            run("dpkg-deb", "-x", self.deb, root)
            result = run("hardening-check", *options, os.path.join(root, "usr/bin/project1"))
            print(result.stdout.strip())
            self.assertEqual(result.returncode, 0, result.stdout)
            for name in required:
                self.assertRegex(result.stdout, r"\n %s: yes" % name)

    def test_manual_page_reads_cleanly(self):
        with tempfile.TemporaryDirectory() as root:
            run("dpkg-deb", "-x", self.deb, root)
            page = run("man", "--warnings", "-l", os.path.join(root, "usr/share/man/man1/project1.1.gz"),
                       env=dict(os.environ, MANWIDTH="80", LC_ALL="C.UTF-8"))
            self.assertEqual((page.returncode, page.stderr), (0, ""))
            for heading in ("NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "ENVIRONMENT",
                            "EXIT STATUS"):
                self.assertIn("\n" + heading + "\n", page.stdout)
            self.assertIn("DISPLAY", page.stdout)

    def test_package_step_refuses_without_its_tools(self):
        for tool, reason in (("file", "file (package file)"),
                             ("dpkg-shlibdeps", "dpkg-shlibdeps (package dpkg-dev)")):
            with self.subTest(tool=tool), tempfile.TemporaryDirectory() as folder:
                # A PATH with every program of this machine but the one tool.
                tools = os.path.join(folder, "bin")
                os.mkdir(tools)
                for name in os.listdir("/usr/bin"):
                    if name != tool:
                        os.symlink(os.path.join("/usr/bin", name), os.path.join(tools, name))
                made = run("cpack", "-G", "DEB", "-B", folder, "--config",
                           os.path.join(BUILD, "CPackConfig.cmake"), cwd=BUILD,
                           env=dict(os.environ, PATH=tools))
                self.assertNotEqual(made.returncode, 0)
                self.assertIn(reason, " ".join((made.stdout + made.stderr).split()))
                self.assertFalse([f for f in os.listdir(folder) if f.endswith(".deb")])

    def test_set_up_without_root_or_sudo_says_so(self):
        """The message names the packages and every command root needs for them on a fresh
        system: a package of the i386 architecture needs the architecture added first."""
        cases = {
            "a package of the machine's own": (["project1-surely-not-installed"],
                                               ["apt-get update"], ["--add-architecture"]),
            "a package of i386": (["project1-surely-not-installed:i386"],
                                  ["dpkg --add-architecture i386", "apt-get update"], []),
        }
        for name, (packages, commands, absent) in cases.items():
            with self.subTest(name):
                said = self.install_packages_as_nobody(packages)
                self.assertIn("needs root, and sudo is not installed", said)
                self.assertIn("apt-get install --no-install-recommends " + " ".join(packages), said)
                for command in commands:
                    self.assertIn(command, said)
                for word in absent:
                    self.assertNotIn(word, said)

    def install_packages_as_nobody(self, packages):
        """install-packages, run by a user without root or sudo, for a list of these packages:
        what it says, after checking it stopped with status 1 and found all its tools."""
        with tempfile.TemporaryDirectory() as folder:
            os.chmod(folder, 0o755)
            shutil.copy(os.path.join(SOURCE, "scripts", "install-packages"), folder)
            with open(os.path.join(folder, "debian-packages"), "w") as listing:
                listing.writelines("run   %s\n" % package for package in packages)
            tools = os.path.join(folder, "bin")
            os.mkdir(tools)
            for name in ("bash", "env", "dirname", "awk", "id", "dpkg-query", "cat"):
                os.symlink(shutil.which(name), os.path.join(tools, name))
            as_nobody = ([shutil.which("setpriv"), "--reuid=65534", "--regid=65534", "--clear-groups"]
                         if os.geteuid() == 0 else [])
            result = run(*as_nobody, os.path.join(tools, "bash"),
                         os.path.join(folder, "install-packages"), "run", env={"PATH": tools})
            self.assertEqual(result.returncode, 1)
            self.assertNotIn("command not found", result.stderr)
            return result.stderr

    def test_desktop_entry_and_metainfo_pass_their_validators(self):
        with tempfile.TemporaryDirectory() as root:
            run("dpkg-deb", "-x", self.deb, root)
            entry = run("desktop-file-validate", os.path.join(root, DESKTOP))
            self.assertEqual((entry.returncode, entry.stdout + entry.stderr), (0, ""))
            metainfo = run("appstreamcli", "validate", "--no-net", os.path.join(root, METAINFO))
            print("appstreamcli validate --no-net:", metainfo.stdout.strip())
            self.assertEqual(metainfo.returncode, 0, metainfo.stdout + metainfo.stderr)
            # Each remark is "S: component:line: tag hint", S its severity.
            remarks = [line.split(None, 2)[2] for line in metainfo.stdout.splitlines()
                       if re.match(r"[EWIP]: ", line)]
            self.assertEqual([r for r in remarks if r not in ACCEPTED_APPSTREAM_REMARKS], [])

    def test_installed_program_runs_and_removal_leaves_nothing(self):
        with tempfile.TemporaryDirectory() as root:
            # The throwaway root holds a copy of this machine's package database, so that dpkg
            # judges the dependencies as it would here; the libraries come from this machine.
            # The other packages' triggers (icon caches, manual index) are this machine's, not
            # the throwaway root's, so dpkg only records them.
            database = os.path.join(root, "var", "lib", "dpkg")
            shutil.copytree("/var/lib/dpkg", database, symlinks=True)
            installed = run("dpkg", "--root=" + root, "--no-triggers", "-i", self.deb)
            self.assertEqual(installed.returncode, 0, installed.stdout + installed.stderr)

            entry = configparser.ConfigParser(interpolation=None)
            entry.optionxform = str
            entry.read(os.path.join(root, DESKTOP))
            with XSession(window_manager="openbox") as session:
                program = RunningProgram(session, os.path.join(root, "usr/bin/project1"))
                self.assertEqual(session.geometry(program.window)[2:], CLIENT)
                wm_class = session.property(program.window, "WM_CLASS").split(b"\0")[1].decode()
                self.assertEqual(entry["Desktop Entry"]["StartupWMClass"], wm_class)
                shown = icon_images(session, program.window)
                named = desktop_icon_images(root)
                self.assertEqual(sorted(shown), [16, 32, 48])
                self.assertEqual(shown, {size: named.get(size) for size in shown})
                session.client_message(program.window, "_NET_CLOSE_WINDOW", [X.CurrentTime, 2])
                self.assertEqual(program.process.wait(10), 0)

            removed = run("dpkg", "--root=" + root, "--no-triggers", "-r", "project1")
            self.assertEqual(removed.returncode, 0, removed.stdout + removed.stderr)
            left = [os.path.join(top, name) for top, folders, names in os.walk(root)
                    for name in folders + names if not top.startswith(os.path.join(root, "var"))
                    and name != "var"]
            self.assertEqual(left, [])


if __name__ == "__main__":
    unittest.main(verbosity=2)
