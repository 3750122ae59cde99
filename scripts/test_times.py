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
follows the cost, not the name: in the ordinary pass, a test carrying neither that cost over
TEST_LIMIT seconds, or a family of them (the tests of one suite, a parameterized table's rows
together) that cost over FAMILY_LIMIT seconds in all, is flagged (exit status 1) as slow without
the label; tests/labels.cmake then gives the test or the family `slow`. A test's cost is its
processor time, user and system, in its own process and in every program it started and waited
for, as each test records it (tests/support/test_main.cpp, in the file ./test names in
MORVANE_TEST_COSTS: Testing/test-costs.tsv); unlike the wall time, which a crowded machine
stretches by however long each test waited for a processor, it is much the same on an idle
machine and a busy one. A test that mostly waits (for a timer, a signal's guard, a slow disk)
costs its waiting instead: its wall time less WAIT_STRETCH times its processor time, which is
what no crowding explains. With --slow-check only that is checked, in the ordinary build folder
(default: build); ./test runs it after the ordinary pass, the quick loop's included.

For the two-core figures: `taskset -c 0,1 ./test`, then this script.
"""
import argparse
import json
import os
import re
import subprocess
import sys

# The quick loop's bounds, in seconds of cost (cost_of). A test that costs over five seconds is slow
# (tests/labels.cmake). A busy machine still moves a test's processor time (a colder cache, a
# slower clock, a game that draws more frames while it waits: by 1.08 times in the median on two
# crowded cores, at most twice, the tests of a few seconds that play the game), so the check flags
# a test only past twice the label's figure: no test's spread from run to run or machine to machine fails the gate, while
# a test that costs as much as a slow one still does. A family is flagged past 60 s in all.
LABEL_SECONDS = 5.0
SPREAD = 2.0
TEST_LIMIT = SPREAD * LABEL_SECONDS
FAMILY_LIMIT = 60.0
# How long a crowded machine can make a test's work wait for a processor, in times the work. On two
# cores shared by ctest -j2, two busy loops and a build, the quick loop's tests took up to 8.4
# times their processor time, waits of their own included; beyond six times, none had more than
# 2.5 s left. The wall time beyond that is the test's own waiting.
WAIT_STRETCH = 6.0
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
    """{test number: (timeout in seconds, set of labels, the test's own name or None)} as ctest
    knows them (timeout 0 where a test sets none). A test's own name is the one its command gives
    Google Test (--gtest_filter=NAME): where ctest names a table's row by its parameter's value, the
    test itself, and the cost it records, still go by the row's index."""
    listing = subprocess.run(["ctest", "--show-only=json-v1"], cwd=build_dir, capture_output=True, text=True,
                             check=False)
    if listing.returncode != 0:
        return {}
    properties = {}
    for number, test in enumerate(json.loads(listing.stdout).get("tests", []), start=1):
        timeout = 0.0
        labels = set()
        own = None
        for argument in test.get("command", []) or []:
            if argument.startswith("--gtest_filter="):
                own = argument[len("--gtest_filter="):]
        for prop in test.get("properties", []):
            if prop.get("name") == "TIMEOUT":
                timeout = float(prop.get("value", 0))
            elif prop.get("name") == "LABELS":
                labels = set(prop.get("value", []))
        properties[number] = (timeout, labels, own)
    return properties


def read_costs(path):
    """{test name: (processor seconds, wall seconds)} from the costs the tests recorded. A test that
    runs its own executable again records a line for each run; the outer run's counts the inner's
    too, and the costliest line stands."""
    costs = {}
    with open(path, encoding="utf-8", errors="replace") as lines:
        for line in lines:
            fields = line.rstrip("\n").split("\t")
            if len(fields) != 3:
                continue
            try:
                cost = (float(fields[1]), float(fields[2]))
            except ValueError:
                continue
            if fields[0] not in costs or cost[0] > costs[fields[0]][0]:
                costs[fields[0]] = cost
    return costs


def shown_name(name):
    """A test's name as the test itself knows it: ctest follows a table row's with its parameter."""
    return name.split("  # ", 1)[0]


def family(name):
    """The family of a test: its suite, with a parameterized table's instance ("Census/HostileFiles")."""
    return name.split(".", 1)[0]


def cost_of(processor, wall):
    """What a test costs: its processor time, or what it waited beyond anything crowding explains."""
    return max(processor, wall - WAIT_STRETCH * processor)


def slow_without_label(times, properties, costs):
    """The lines naming each test and family of the quick loop that costs as much as a slow test."""
    lines = []
    families = {}
    quick = []
    for number, (name, _, _) in times.items():
        _, labels, own = properties.get(number, (0.0, set(), None))
        if labels & QUICK_LEFT_OUT:
            continue
        recorded = costs.get(own or shown_name(name))
        if recorded is None:
            continue  # no line: the test died before its end, and fails on its own
        processor, wall = recorded
        cost = cost_of(processor, wall)
        quick.append((shown_name(name), cost, processor, wall))
        total, count = families.get(family(name), (0.0, 0))
        families[family(name)] = (total + cost, count + 1)
    for name, cost, processor, wall in sorted(quick, key=lambda item: item[1], reverse=True):
        if cost <= TEST_LIMIT:
            continue
        if cost == processor:
            lines.append(f"{name} cost {processor:.2f} s of processor time, over {TEST_LIMIT:.0f} s (its wall "
                         f"time: {wall:.2f} s)")
        else:
            lines.append(f"{name} took {wall:.2f} s for {processor:.2f} s of processor time: it waited "
                         f"{cost:.2f} s beyond what crowding explains, over {TEST_LIMIT:.0f} s")
    for name, (total, count) in sorted(families.items(), key=lambda item: item[1][0], reverse=True):
        if total > FAMILY_LIMIT:
            lines.append(f"the {count} tests of {name} cost {total:.0f} s in all, over {FAMILY_LIMIT:.0f} s")
    return lines


def costs_path(build_dir):
    return os.path.join(build_dir, "Testing", "test-costs.tsv")


def slow_check(build_dir):
    """--slow-check: 0 when no test or family of the quick loop is as costly as a slow one."""
    log = os.path.join(build_dir, "Testing", "ctest-output.log")
    if not os.path.isfile(log):
        print(f"no ctest run in {build_dir}", file=sys.stderr)
        return 1
    times = read_times(log)
    if not os.path.isfile(costs_path(build_dir)):
        print(f"no costs recorded in {costs_path(build_dir)}: run the tests with ./test, which names the file "
              f"in MORVANE_TEST_COSTS", file=sys.stderr)
        return 1
    costs = read_costs(costs_path(build_dir))
    if times and not costs:
        print(f"the tests recorded no costs in {costs_path(build_dir)}", file=sys.stderr)
        return 1
    lines = slow_without_label(times, read_properties(build_dir), costs)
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
            timeout = properties.get(number, (0.0, set(), None))[0]
            if timeout > 0 and seconds > timeout / 2:
                print(f"  OVER HALF ITS TIMEOUT ({timeout:.0f} s): {name} took {seconds:.2f} s")
                status = 1
            if outcome not in ("Passed", "Skipped"):
                print(f"  {outcome}: {name} ({seconds:.2f} s)")
        costs = read_costs(costs_path(build_dir)) if os.path.isfile(costs_path(build_dir)) else {}
        if costs:
            print(f"  {sum(processor for processor, _ in costs.values()):.0f} s of processor time in all; the "
                  f"costliest:")
            for name, (processor, wall) in sorted(costs.items(), key=lambda item: item[1][0], reverse=True)[: args.top]:
                print(f"  {processor:8.2f} s  {name} ({wall:.2f} s of wall time)")
        if title == titles["build"]:
            for line in slow_without_label(times, properties, costs):
                print(f"  SLOW WITHOUT THE `slow` LABEL: {line}")
                status = 1
    return status


if __name__ == "__main__":
    sys.exit(main())
