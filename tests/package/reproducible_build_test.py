"""The program and its Debian package come out byte for byte the same from a second build folder
elsewhere, with nothing set by hand: no SOURCE_DATE_EPOCH in the environment."""

import filecmp
import glob
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

BUILD = os.path.abspath(sys.argv.pop(1))
SOURCE = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
ENVIRONMENT = {k: v for k, v in os.environ.items() if k != "SOURCE_DATE_EPOCH"}


def run(*argv, **options):
    result = subprocess.run(argv, capture_output=True, text=True, timeout=600, env=ENVIRONMENT,
                            **options)
    if result.returncode != 0:
        raise AssertionError("%s failed:\n%s%s" % (" ".join(argv), result.stdout, result.stderr))
    return result.stdout


def build_type():
    with open(os.path.join(BUILD, "CMakeCache.txt")) as cache:
        for line in cache:
            if line.startswith("CMAKE_BUILD_TYPE:"):
                return line.split("=", 1)[1].strip()
    return ""


def package(build, folder):
    run("cpack", "-G", "DEB", "-B", folder, "--config", os.path.join(build, "CPackConfig.cmake"),
        cwd=build)
    [deb] = glob.glob(os.path.join(folder, "*.deb"))
    return deb


def differing_files(first, second):
    """The files of two unpacked packages whose bytes differ."""
    found = []
    for top, _, names in os.walk(first):
        for name in names:
            path = os.path.join(top, name)
            other = os.path.join(second, os.path.relpath(path, first))
            if not os.path.exists(other) or not filecmp.cmp(path, other, shallow=False):
                found.append(os.path.relpath(path, first))
    return found


class ReproducibleBuild(unittest.TestCase):
    def test_second_build_folder_makes_the_same_bytes(self):
        with tempfile.TemporaryDirectory(prefix="project1-again-") as work:
            again = os.path.join(work, "elsewhere", "build")
            run("cmake", "-S", SOURCE, "-B", again, "-G", "Ninja",
                "-DCMAKE_BUILD_TYPE=" + build_type(), "-DBUILD_TESTING=OFF")
            run("cmake", "--build", again, "--target", "project1", "packaging_documents", "-j2")
            self.assertTrue(filecmp.cmp(os.path.join(BUILD, "bin", "project1"),
                                        os.path.join(again, "bin", "project1"), shallow=False),
                            "the programs of the two build folders differ")

            debs = [package(BUILD, os.path.join(work, "first")),
                    package(again, os.path.join(work, "second"))]
            if not filecmp.cmp(*debs, shallow=False):
                unpacked = [os.path.join(work, "unpacked-%d" % i) for i in (1, 2)]
                for deb, folder in zip(debs, unpacked):
                    run("dpkg-deb", "-R", deb, folder)
                self.fail("the packages differ in: %s" % differing_files(*unpacked))
            print("same bytes:", os.path.basename(debs[0]), os.path.getsize(debs[0]), "bytes")


if __name__ == "__main__":
    if shutil.which("cpack") is None:
        sys.exit("cpack is missing")
    unittest.main(verbosity=2)
