#!/usr/bin/env python3
"""Prints the slowest tests of each test pass ./test ran and flags every test that took over half
its timeout (CI may run on two cores: half the timeout is the room a test must leave there).

    scripts/test_times.py [--top N] [BUILD_DIR ...]

Reads the output of each build folder's last ctest run by ./test (Testing/ctest-output.log) and
the tests' timeouts (`ctest --show-only=json-v1`, which, as any ctest listing, replaces the
folder's Testing/Temporary/LastTest.log). Without folders: those of ./test's passes that exist,
build (ordinary), build-san (AddressSanitizer and UndefinedBehaviorSanitizer) and build-tsan
(ThreadSanitizer). The fuzz targets run for a fixed time (scripts/fuzz.sh) and are no ctest
tests. Tests that did not pass are named too. Exits 1 when a test took over half its timeout or a
folder holds no run, 0 otherwise.

For the two-core figures: `taskset -c 0,1 ./test`, then this script.
"""
import argparse
import json
import os
import re
import subprocess
import sys

PASSES = [
    ("build", "ordinary"),
    ("build-san", "AddressSanitizer and UndefinedBehaviorSanitizer"),
    ("build-tsan", "ThreadSanitizer"),
]

# ctest's line for each finished test: "12/345 Test  #67: NAME ......   Passed    1.23 sec", the
# outcome also "***Failed", "***Timeout", "***Skipped", "***Exception: ...". A name may hold spaces
# (a parameter printed as bytes), so tests are told apart by their number.
TEST_LINE = re.compile(r"^ *\d+/\d+ Test +#(\d+): (.*?) \.* *(Passed|Skipped|\*\*\*[A-Za-z]+|Not Run)\b.*? ([0-9.]+) sec$")


def read_times(log_path):
    """{test number: (name, seconds, outcome)} from ctest's output."""
    times = {}
    with open(log_path, encoding="utf-8", errors="replace") as log:
        for line in log:
            m = TEST_LINE.match(line.rstrip("\n"))
            if m:
                times[int(m.group(1))] = (m.group(2), float(m.group(4)), m.group(3).lstrip("*"))
    return times


def read_timeouts(build_dir):
    """{test number: timeout in seconds} as ctest knows them (0 where a test sets none)."""
    listing = subprocess.run(["ctest", "--show-only=json-v1"], cwd=build_dir, capture_output=True, text=True,
                             check=False)
    if listing.returncode != 0:
        return {}
    timeouts = {}
    for number, test in enumerate(json.loads(listing.stdout).get("tests", []), start=1):
        timeout = 0.0
        for prop in test.get("properties", []):
            if prop.get("name") == "TIMEOUT":
                timeout = float(prop.get("value", 0))
        timeouts[number] = timeout
    return timeouts


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--top", type=int, default=8, help="slowest tests shown per pass (default 8)")
    parser.add_argument("dirs", nargs="*", help="build folders (default: build, build-san, build-tsan)")
    args = parser.parse_args()
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    titles = dict(PASSES)
    if args.dirs:
        passes = [(d, titles.get(os.path.basename(os.path.normpath(d)), d)) for d in args.dirs]
    else:
        passes = [(os.path.join(root, d), title) for d, title in PASSES if os.path.isdir(os.path.join(root, d))]
    if not passes:
        print("no build folders: run ./test first", file=sys.stderr)
        return 1

    status = 0
    for build_dir, title in passes:
        log = os.path.join(build_dir, "Testing", "ctest-output.log")
        print(f"== {title} ({build_dir})")
        if not os.path.isfile(log):
            print("  no ctest run here")
            status = 1
            continue
        times = read_times(log)
        timeouts = read_timeouts(build_dir)
        total = sum(seconds for _, seconds, _ in times.values())
        print(f"  {len(times)} tests, {total:.0f} s of test time in all")
        ranked = sorted(times.items(), key=lambda item: item[1][1], reverse=True)
        for _, (name, seconds, _) in ranked[: args.top]:
            print(f"  {seconds:8.2f} s  {name}")
        for number, (name, seconds, outcome) in ranked:
            timeout = timeouts.get(number, 0.0)
            if timeout > 0 and seconds > timeout / 2:
                print(f"  OVER HALF ITS TIMEOUT ({timeout:.0f} s): {name} took {seconds:.2f} s")
                status = 1
            if outcome not in ("Passed", "Skipped"):
                print(f"  {outcome}: {name} ({seconds:.2f} s)")
    return status


if __name__ == "__main__":
    sys.exit(main())
