#!/usr/bin/env python3
"""Prints the slowest tests of each test pass ./test ran and flags every test that took over half
its timeout (CI may run on two cores: half the timeout is the room a test must leave there), and
every test or family of tests in the quick loop that costs as much as a slow one.

    scripts/test_times.py [--top N] [BUILD_DIR ...]
    scripts/test_times.py --slow-check [BUILD_DIR]

Reads the output of each build folder's last ctest run by ./test (Testing/ctest-output.log) and
the tests' timeouts (`ctest --show-only=json-v1`, which, as any ctest listing, replaces the
folder's Testing/Temporary/LastTest.log). Without folders: those of ./test's passes that exist,
build (ordinary), build-san (AddressSanitizer and UndefinedBehaviorSanitizer) and build-tsan
(ThreadSanitizer). The fuzz targets run for a fixed time (scripts/fuzz.sh) and are no ctest
tests. Tests that did not pass are named too. Exits 1 when a test took over half its timeout or a
folder holds no run, 0 otherwise.

The quick loop (`./test --quick`) leaves out the tests labelled `slow` or `real-display`. The label
follows the cost, not the name: in the ordinary pass, a test carrying neither that took over
TEST_LIMIT seconds, or a family of them (the tests of one suite, a parameterized table's rows
together) that took over FAMILY_LIMIT seconds in all, each stretched by how much slower the
pass's quick tests ran than on an idle machine (their mean time over IDLE_MEAN_SECONDS), is
flagged (exit status 1) as slow without the label; tests/labels.cmake then gives the test or the family `slow`. With --slow-check only that is checked,
in the ordinary build folder (default: build); ./test runs it after the ordinary pass, the quick
loop's included.

For the two-core figures: `taskset -c 0,1 ./test`, then this script.
"""
import argparse
import json
import os
import re
import subprocess
import sys

# The quick loop's bounds in ctest's wall time. A test of over five seconds on an idle machine is
# slow (tests/labels.cmake). A busy machine stretches the tests, so a pass is measured against its
# own stretch: the mean time of its quick tests over the mean on an idle machine (505 s for the
# 1,085 tests of the quick loop on six idle cores), never below 1. The mean does not grow with the
# suite as its sum does: a hundred more tests leave the bound where it was. The stretch is not even
# (beside the full pass's heavy tests a test of four seconds took up to 1.6 times the pass's
# stretch), so the check flags a test only past twice the label's figure, stretched, and past ten
# seconds: no test's spread from run to run fails the gate while a test that costs as much as a
# slow one still does. A family is flagged past 60 s, stretched; a run of a few tests (ctest -R)
# takes them out of any mean and flags nothing below those 60 s.
LABEL_SECONDS = 5.0
IDLE_MEAN_SECONDS = 505.0 / 1085
SPREAD = 2.0
TEST_LIMIT = SPREAD * LABEL_SECONDS
FAMILY_LIMIT = 60.0
QUICK_LEFT_OUT = {"slow", "real-display"}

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


def read_properties(build_dir):
    """{test number: (timeout in seconds, set of labels)} as ctest knows them (timeout 0 where a
    test sets none)."""
    listing = subprocess.run(["ctest", "--show-only=json-v1"], cwd=build_dir, capture_output=True, text=True,
                             check=False)
    if listing.returncode != 0:
        return {}
    properties = {}
    for number, test in enumerate(json.loads(listing.stdout).get("tests", []), start=1):
        timeout = 0.0
        labels = set()
        for prop in test.get("properties", []):
            if prop.get("name") == "TIMEOUT":
                timeout = float(prop.get("value", 0))
            elif prop.get("name") == "LABELS":
                labels = set(prop.get("value", []))
        properties[number] = (timeout, labels)
    return properties


def family(name):
    """The family of a test: its suite, with a parameterized table's instance ("Census/HostileFiles")."""
    return name.split(".", 1)[0]


def slow_without_label(times, properties):
    """The lines naming each test and family of the quick loop that costs as much as a slow test."""
    lines = []
    families = {}
    quick_total = 0.0
    quick = []
    for number, (name, seconds, _) in times.items():
        if properties.get(number, (0.0, set()))[1] & QUICK_LEFT_OUT:
            continue
        quick.append((name, seconds))
        quick_total += seconds
        total, count = families.get(family(name), (0.0, 0))
        families[family(name)] = (total + seconds, count + 1)
    if not quick:
        return lines
    stretch = max(1.0, quick_total / len(quick) / IDLE_MEAN_SECONDS)
    for name, seconds in sorted(quick, key=lambda item: item[1], reverse=True):
        if seconds > TEST_LIMIT * stretch:
            shown = name.split("  # ", 1)[0]  # not a table row's parameter
            lines.append(f"{shown} took {seconds:.2f} s, over {TEST_LIMIT:.0f} s stretched {stretch:.2f} times (the "
                         f"mean of the quick loop's {len(quick)} tests, {quick_total / len(quick):.2f} s, over "
                         f"{IDLE_MEAN_SECONDS:.2f} s on an idle machine)")
    for name, (total, count) in sorted(families.items(), key=lambda item: item[1][0], reverse=True):
        if total > FAMILY_LIMIT * stretch:
            lines.append(f"the {count} tests of {name} took {total:.0f} s in all, over {FAMILY_LIMIT:.0f} s stretched "
                         f"{stretch:.2f} times (the mean of the quick loop's {len(quick)} tests over an idle "
                         f"machine's)")
    return lines


def slow_check(build_dir):
    """--slow-check: 0 when no test or family of the quick loop is as costly as a slow one."""
    log = os.path.join(build_dir, "Testing", "ctest-output.log")
    if not os.path.isfile(log):
        print(f"no ctest run in {build_dir}", file=sys.stderr)
        return 1
    lines = slow_without_label(read_times(log), read_properties(build_dir))
    for line in lines:
        print(f"SLOW WITHOUT THE `slow` LABEL: {line}")
    if lines:
        print("the quick loop leaves out what is labelled `slow`: give the family the label in tests/labels.cmake")
    return 1 if lines else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--top", type=int, default=8, help="slowest tests shown per pass (default 8)")
    parser.add_argument("--slow-check", action="store_true",
                        help="only check that no test or family without `slow` is as costly as a slow one")
    parser.add_argument("dirs", nargs="*", help="build folders (default: build, build-san, build-tsan)")
    args = parser.parse_args()
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    if args.slow_check:
        if len(args.dirs) > 1:
            parser.error("--slow-check takes one build folder")
        return slow_check(args.dirs[0] if args.dirs else os.path.join(root, "build"))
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
        properties = read_properties(build_dir)
        total = sum(seconds for _, seconds, _ in times.values())
        print(f"  {len(times)} tests, {total:.0f} s of test time in all")
        ranked = sorted(times.items(), key=lambda item: item[1][1], reverse=True)
        for _, (name, seconds, _) in ranked[: args.top]:
            print(f"  {seconds:8.2f} s  {name}")
        for number, (name, seconds, outcome) in ranked:
            timeout = properties.get(number, (0.0, set()))[0]
            if timeout > 0 and seconds > timeout / 2:
                print(f"  OVER HALF ITS TIMEOUT ({timeout:.0f} s): {name} took {seconds:.2f} s")
                status = 1
            if outcome not in ("Passed", "Skipped"):
                print(f"  {outcome}: {name} ({seconds:.2f} s)")
        if title == titles["build"]:
            for line in slow_without_label(times, properties):
                print(f"  SLOW WITHOUT THE `slow` LABEL: {line}")
                status = 1
    return status


if __name__ == "__main__":
    sys.exit(main())
