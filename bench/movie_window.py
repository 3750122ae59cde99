#!/usr/bin/env python3
"""The game's movie screen against ffplay on one Xvfb, in interleaved pairs (bench/movie_window.sh).

Per run: the program's share of one core and the X server's (XVFB_PID) over MEASURE_S seconds of the
movie; for the game also the frames presented a second (from MORVANE_FRAME_REPORT's lines, each
timed as it comes, every tenth frame). The game's window starts MEASURE_START_S after its movie
threads are up, ffplay's MEASURE_START_S after its window shows.
"""
import os
import statistics
import subprocess
import sys
import threading
import time

MEASURE_START_S = 0.5
MEASURE_S = 4.5
PICKER_CAPTION = "Script Select"
POLL_S = 0.005


def ticks(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])


def xdotool(*args):
    return subprocess.run(["xdotool", *args], capture_output=True, text=True).stdout.split()


def has_thread(pid, name):
    try:
        for tid in os.listdir(f"/proc/{pid}/task"):
            with open(f"/proc/{pid}/task/{tid}/comm") as f:
                if f.read().strip() == name:
                    return True
    except OSError:
        pass
    return False


def stop(proc):
    """Ends a run; ffplay at times hangs in its sound's shutdown and takes SIGKILL."""
    proc.terminate()
    try:
        proc.wait(timeout=3)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()


def wait_for(test, limit_s, what):
    end = time.monotonic() + limit_s
    while time.monotonic() < end:
        if test():
            return
        time.sleep(POLL_S)
    raise RuntimeError(f"timed out waiting for {what}")


def measure(pid):
    """(program CPU %, X server CPU %, start and end times) over MEASURE_S."""
    xvfb = int(os.environ["XVFB_PID"])
    hz = os.sysconf("SC_CLK_TCK")
    t0, c0, x0 = time.monotonic(), ticks(pid), ticks(xvfb)
    time.sleep(MEASURE_S)
    t1, c1, x1 = time.monotonic(), ticks(pid), ticks(xvfb)
    return 100.0 * (c1 - c0) / hz / (t1 - t0), 100.0 * (x1 - x0) / hz / (t1 - t0), t0, t1


def game_run(binary, game):
    env = dict(os.environ, MORVANE_FRAME_REPORT="1")
    proc = subprocess.Popen([binary, "--install", game, "--select-scene"], env=env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE, text=True)
    reports = []  # (time, frames presented so far)

    def read():
        for line in proc.stderr:
            if "frames presented:" in line:
                reports.append((time.monotonic(), int(line.rsplit(":", 1)[1])))

    reader = threading.Thread(target=read, daemon=True)
    reader.start()
    try:
        ids = []
        wait_for(lambda: ids.extend(xdotool("search", "--name", f"^{PICKER_CAPTION}$")) or ids, 30, "the picker")
        time.sleep(0.5)
        # The first scene of the list, then OK (the picker's window has no window manager to
        # take keys through here).
        xdotool("mousemove", "--window", ids[-1], "60", "18", "click", "1")
        time.sleep(0.3)
        xdotool("mousemove", "--window", ids[-1], "338", "351", "click", "1")
        wait_for(lambda: has_thread(proc.pid, "movie video"), 30, "the movie")
        time.sleep(MEASURE_START_S)
        cpu, x, t0, t1 = measure(proc.pid)
        inside = [r for r in reports if t0 <= r[0] <= t1]
        presents = (inside[-1][1] - inside[0][1]) / (inside[-1][0] - inside[0][0]) if len(inside) >= 2 else float("nan")
        if has_thread(proc.pid, "movie video") is False:
            print("  (the movie ended inside the measure)", file=sys.stderr)
        return cpu, x, presents
    finally:
        stop(proc)


def ffplay_run(movie):
    proc = subprocess.Popen(["ffplay", "-loglevel", "error", "-autoexit", "-x", "800", "-y", "600", movie],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        wait_for(lambda: xdotool("search", "--pid", str(proc.pid)), 30, "ffplay's window")
        time.sleep(MEASURE_START_S)
        cpu, x, _, _ = measure(proc.pid)
        return cpu, x
    finally:
        stop(proc)


def summary(values):
    return f"{statistics.median(values):.2f} ({min(values):.2f}-{max(values):.2f})"


def main():
    pairs, binary, game, movie = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]
    rows = []
    for i in range(pairs):
        # Each pair takes its turns in the other order from the pair before.
        if i % 2 == 0:
            g = game_run(binary, game)
            f = ffplay_run(movie)
        else:
            f = ffplay_run(movie)
            g = game_run(binary, game)
        rows.append((g, f))
        with open("/proc/loadavg") as la:
            load = " ".join(la.read().split()[:3])
        print(f"pair {i + 1}: game {g[0]:.1f} % (X {g[1]:.1f} %, {g[2]:.1f} presents/s), "
              f"ffplay {f[0]:.1f} % (X {f[1]:.1f} %), ratio {g[0] / f[0]:.2f}x, load {load}", flush=True)
    print(f"game CPU % of a core:   {summary([g[0] for g, _ in rows])}")
    print(f"ffplay CPU % of a core: {summary([f[0] for _, f in rows])}")
    print(f"game / ffplay:          {summary([g[0] / f[0] for g, f in rows])}x")
    print(f"game + X / ffplay + X:  {summary([(g[0] + g[1]) / (f[0] + f[1]) for g, f in rows])}x")
    print(f"X server %, game:       {summary([g[1] for g, _ in rows])}")
    print(f"X server %, ffplay:     {summary([f[1] for _, f in rows])}")
    print(f"game presents a second: {summary([g[2] for g, _ in rows])} (the movie has 24 pictures a second)")


if __name__ == "__main__":
    main()
