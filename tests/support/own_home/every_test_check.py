#!/usr/bin/python3
"""Every test of a build runs through tests/support/own-home.

Usage: every_test_check.py CTEST BUILD_DIR LAUNCHER...

Lists the build's tests as CTest sees them (GoogleTest's discovered cases
included) and checks that each command begins with LAUNCHER (the words CMake
puts in front). A test registered without it would run on the tester's home.
"""
import json
import subprocess
import sys


def main():
    ctest, build_dir, launcher = sys.argv[1], sys.argv[2], sys.argv[3:]
    listing = subprocess.run([ctest, "--test-dir", build_dir, "--show-only=json-v1"],
                             capture_output=True, text=True)
    if listing.returncode != 0:
        print(listing.stderr, file=sys.stderr)
        sys.exit("ctest could not list the tests")
    tests = json.loads(listing.stdout)["tests"]
    # A test program that is not built yet stands as <target>_NOT_BUILT; it
    # fails on its own.
    listed = [t for t in tests if not t["name"].endswith("_NOT_BUILT")]
    without = [t for t in listed if t.get("command", [])[:len(launcher)] != launcher]
    for t in without:
        print("%s runs without own-home: %s" % (t["name"], " ".join(t.get("command", []))))
    print("%d tests, %d through own-home, %d not built" %
          (len(tests), len(listed) - len(without), len(tests) - len(listed)))
    # This check is itself a test of the build: a listing without it is not
    # the build's whole list.
    if not any(t["name"] == "own_home.every_test" for t in listed):
        sys.exit("the listing does not hold own_home.every_test")
    sys.exit(1 if without else 0)


main()
