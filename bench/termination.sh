#!/usr/bin/env bash
# From a termination signal to the end of the game: the figure the tests only guard (they check the
# game's own account of its way out, which a busy machine does not change). The sample game,
# headless, by the tool's player (as fast as frames are made) and by the game's own program (on its
# frame timer), each sent SIGTERM at moments from the start-up to the title's greeting; for each:
# the least, middle and most seconds from the signal to the end over the runs, and the frames and
# writes the game counted after taking the request.
# Usage: bench/termination.sh [RUNS] (default 5). Needs the default build (build/).
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-5}"
python3 - "$runs" <<'PY'
import os, re, signal, subprocess, sys, tempfile, time

runs = int(sys.argv[1])
build = os.path.abspath("build")
programs = {
    "player": lambda saves: [build + "/morvane-tool", "play", build + "/sample", "--save-dir", saves,
                             "--frames", "100000000"],
    "program": lambda saves: [build + "/morvane", "--install", build + "/sample"],
}
moments = [0.4, 1.0, 2.0, 4.0]  # seconds after the start: start-up, the logo, its greeting, the title

def one(command, after):
    with tempfile.TemporaryDirectory() as home:
        env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=home + "/.config", XDG_DATA_HOME=home + "/.local/share",
                   TMPDIR=home, MORVANE_HEADLESS="1", MORVANE_TRACE="1")
        out = open(home + "/out.txt", "w+")
        child = subprocess.Popen(command(home + "/saves"), env=env, stdout=out, stderr=subprocess.STDOUT)
        time.sleep(after)
        sent = time.monotonic()
        child.send_signal(signal.SIGTERM)
        status = child.wait(timeout=60)
        took = time.monotonic() - sent
        out.seek(0)
        account = re.findall(r"ended on request: (\d+) frames and (\d+) writes", out.read())
        return took, status, account[-1] if account else ("-", "-")

print(f"{'program':8} {'moment':>7}  {'least':>6} {'middle':>6} {'most':>6}  frames, writes after the request")
for name, command in programs.items():
    for after in moments:
        results = [one(command, after) for _ in range(runs)]
        times = sorted(r[0] for r in results)
        counts = sorted(set(f"{r[2][0]},{r[2][1]}" + ("" if r[1] == 0 else f" (status {r[1]})") for r in results))
        print(f"{name:8} {after:6.1f}s  {times[0]:6.3f} {times[len(times) // 2]:6.3f} {times[-1]:6.3f}  {' '.join(counts)}")
PY
