#!/usr/bin/env python3
"""The sample game's first story page against a peer engine (Debian's onscripter) showing the same
page of Japanese text, each started on one Xvfb in alternating runs. Run through bench/first_page.sh
("first") or bench/idle_page.sh ("idle").

For morvane a run goes: start, the first frame (the window shows anything but black), the title
(its "start" button drawn as the reference shows it), a click on that button (again every 0.3 s
until the title goes), then the first story page (the window equals the reference page, taken
settled in a first run). The peer shows its page at once.

"first": the logo and the title's fade belong to the game, not to the engine, so the engine's own
figure is start-to-first-frame plus click-to-page. Click-to-page holds the scenario's own fade into
the room and the text typed at the message speed; the click's first effect on screen (the title
gone) is reported beside it. For the peer, start-to-first-frame and start-to-page are measured.
Each run then waits 2 s, takes the CPU time used over 5 s while the page waits for the reader, and
reads the peak resident memory (VmHWM) of the whole run.

"idle": once the page is up, each run waits 2 s and then takes, over the given seconds, the
program's share of one core, the X server's share meanwhile (XVFB_PID) and the program's write
calls a second (its requests to the X server, mostly).

"screens": the same figures, and the wake-ups a second of each thread (its voluntary and
involuntary context switches), on four screens where a player lingers: the title, the load screen
(the title's "load" button), the first story page (back on the title with Escape, then "start"),
and the map (a second start of the game, at the map's scene through the scene picker). The peer
shows its page between the game's runs.

The screen is read with xwd every few milliseconds, so the times carry that much granularity and
the load of the machine; memory figures are exact.
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

# The title's "start a new game" button in game coordinates, and the rectangle of it that tells the
# title is up (falling petals may cross it, so most rows, not all, must match).
START_BUTTON = (566, 333)
START_RECT = (452, 318, 680, 350)
TITLE_ROWS_MATCH = 0.8
# The rows of the page-end cursor, which bobs while the page waits: left out of the page's match.
CURSOR_ROWS = range(540, 564)
POLL_S = 0.003
# The peer's window, by the caption its script gives it.
PEER_CAPTION = "first page"
CLICK_RETRY_S = 0.3


# The title's "load" button, and a point of the load screen's heading that tells it is up.
LOAD_BUTTON = (591, 373)
LOAD_HEADING = ((28, 15), (122, 181, 235))
# Points of the map (the field, the heading's band) and the scene picker's keys to the map's
# scene (B0002_00, the eleventh line).
MAP_POINTS = (((50, 100), (202, 230, 180)), ((150, 30), (204, 232, 183)), ((760, 30), (244, 242, 250)))
PICKER_CAPTION = "Script Select"
PICKER_KEYS = ["Down"] * 11 + ["Return"]
SETTLE_S = 2.0  # the wait of Run.idle_share before it measures


class NoWindow(RuntimeError):
    pass


def xdotool(*args):
    out = subprocess.run(["xdotool", *args], capture_output=True, text=True)
    return out.stdout.split()


class Shot:
    """One xwd capture of a window: rows of raw pixel bytes."""

    def __init__(self, data):
        h = [int.from_bytes(data[i:i + 4], "big") for i in range(0, 100, 4)]
        header, self.w, self.h, bpp, self.bpl, ncolors = h[0], h[4], h[5], h[11], h[12], h[19]
        self.px = bpp // 8
        self.data = memoryview(data)[header + ncolors * 12:]

    def rows(self, rect=None):
        x0, y0, x1, y1 = rect or (0, 0, self.w, self.h)
        return [bytes(self.data[y * self.bpl + x0 * self.px:y * self.bpl + x1 * self.px]) for y in range(y0, y1)]

    def blank(self):
        return not any(self.data[:self.bpl * self.h].tobytes().strip(b"\0"))


def pixel(shot, x, y):
    at = y * shot.bpl + x * shot.px
    b, g, r = shot.data[at], shot.data[at + 1], shot.data[at + 2]
    return r, g, b


def shows(shot, points, tolerance=12):
    """True when every (point, colour) of `points` is that colour, give or take `tolerance`."""
    return all(all(abs(a - b) <= tolerance for a, b in zip(pixel(shot, x, y), rgb)) for (x, y), rgb in points)


def thread_switches(pid):
    """{tid: (name, voluntary + involuntary context switches)} of the process's threads."""
    out = {}
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{tid}/comm") as f:
                name = f.read().strip()
            with open(f"/proc/{pid}/task/{tid}/status") as f:
                count = sum(int(l.split()[1]) for l in f if l.startswith(("voluntary_ctxt", "nonvoluntary_ctxt")))
        except OSError:
            continue
        out[tid] = ("main" if tid == str(pid) else name, count)
    return out


def load_average():
    with open("/proc/loadavg") as f:
        return " ".join(f.read().split()[:3])


def capture(wid):
    out = subprocess.run(["xwd", "-silent", "-id", wid], capture_output=True)
    if out.returncode != 0 or len(out.stdout) < 100:
        return None
    shot = Shot(out.stdout)
    return shot if shot.w >= 640 else None


def without_cursor(rows):
    return [r for y, r in enumerate(rows) if y not in CURSOR_ROWS]


def rows_matching(rows, ref):
    return sum(a == b for a, b in zip(rows, ref)) / len(ref)


class Run:
    def __init__(self, cmd, title=None):
        self.title = title  # found by its title where the program's window does not name its process
        self.t0 = time.monotonic()
        self.log = tempfile.TemporaryFile()
        self.proc = subprocess.Popen(cmd, stdout=self.log, stderr=subprocess.STDOUT)
        self.pid = self.proc.pid
        self.wid = None

    def elapsed(self):
        return time.monotonic() - self.t0

    def window(self, limit_s=30):
        while self.elapsed() < limit_s:
            ids = xdotool("search", "--name", f"^{self.title}$") if self.title else xdotool("search", "--pid", str(self.pid))
            if ids:
                self.wid = ids[-1]
                return
            if self.proc.poll() is not None:
                break
            time.sleep(POLL_S)
        raise NoWindow(f"{' '.join(self.proc.args)} showed no window (exit status {self.proc.poll()})")

    def until(self, test, limit_s=60):
        """Seconds from start until a capture passes test."""
        while self.elapsed() < limit_s:
            shot = capture(self.wid)
            if shot is not None and test(shot):
                return self.elapsed()
            time.sleep(POLL_S)
        raise RuntimeError("timed out")

    def click(self, x, y):
        xdotool("mousemove", "--window", self.wid, str(x), str(y), "click", "1")

    def idle_and_peak(self):
        time.sleep(2)
        hz = os.sysconf("SC_CLK_TCK")

        def ticks():
            with open(f"/proc/{self.pid}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            return int(fields[11]) + int(fields[12])

        c0 = ticks()
        time.sleep(5)
        cpu = 100.0 * (ticks() - c0) / hz / 5
        with open(f"/proc/{self.pid}/status") as f:
            peak = next(int(l.split()[1]) for l in f if l.startswith("VmHWM:"))
        return cpu, peak / 1024.0

    def idle_share(self, seconds):
        """Program CPU %, X server CPU %, program write calls a second and wake-ups a second (by
        thread name and in all) over `seconds`."""
        time.sleep(SETTLE_S)
        hz = os.sysconf("SC_CLK_TCK")
        xvfb = os.environ["XVFB_PID"]

        def ticks(pid):
            with open(f"/proc/{pid}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            return int(fields[11]) + int(fields[12])

        def writes():
            with open(f"/proc/{self.pid}/io") as f:
                return next(int(l.split()[1]) for l in f if l.startswith("syscw:"))

        g0, x0, w0, s0 = ticks(self.pid), ticks(xvfb), writes(), thread_switches(self.pid)
        time.sleep(seconds)
        if self.proc.poll() is not None:
            raise RuntimeError("the program ended during the measure")
        s1 = thread_switches(self.pid)
        # Threads of one name are added up; a thread that came or went during the measure counts
        # from its first sight to its last.
        wakeups = {}
        for tid, (name, count) in s1.items():
            wakeups[name] = wakeups.get(name, 0.0) + (count - s0.get(tid, (name, 0))[1]) / seconds
        return {"cpu": 100.0 * (ticks(self.pid) - g0) / hz / seconds,
                "x_cpu": 100.0 * (ticks(xvfb) - x0) / hz / seconds,
                "writes": (writes() - w0) / seconds,
                "wakeups": sum(wakeups.values()), "threads": wakeups}

    def waiting(self, mode, seconds):
        if mode == "idle":
            return self.idle_share(seconds)
        cpu, peak = self.idle_and_peak()
        return {"cpu": cpu, "peak": peak}

    def end(self):
        self.proc.kill()
        self.proc.wait()
        if sys.exc_info()[0] is not None:
            self.log.seek(0)
            sys.stderr.write(self.log.read()[-2000:].decode(errors="replace"))
        time.sleep(0.5)


def park_pointer():
    xdotool("mousemove", "1020", "760")


def settled(run, limit_s):
    """The window once two captures 200 ms apart agree (but for morvane's page-end cursor)."""
    last = None
    while run.elapsed() < limit_s:
        shot = capture(run.wid)
        if shot is not None and last is not None and without_cursor(shot.rows()) == without_cursor(last.rows()):
            return shot
        last = shot
        time.sleep(0.2)
    raise RuntimeError("never settled")


def morvane_references(cmd):
    park_pointer()
    run = Run(cmd)
    try:
        run.window()
        time.sleep(20)  # well past the logo and the title's fade, even on a loaded machine
        title = capture(run.wid).rows(START_RECT)
        run.click(*START_BUTTON)
        time.sleep(6)
        page = settled(run, 60).rows()
        return title, page
    finally:
        run.end()


def morvane_run(mode, seconds, cmd, title_ref, page_ref):
    park_pointer()
    run = Run(cmd)
    try:
        run.window()
        first = run.until(lambda s: not s.blank())
        run.until(lambda s: rows_matching(s.rows(START_RECT), title_ref) >= TITLE_ROWS_MATCH)
        # The title is drawn a few frames before its buttons take clicks: a click that did not take
        # is given again, and the page is timed from the one that did.
        clicks = []
        while True:
            clicks.append(run.elapsed())
            run.click(*START_BUTTON)
            try:
                gone = run.until(lambda s: rows_matching(s.rows(START_RECT), title_ref) < TITLE_ROWS_MATCH,
                                 limit_s=clicks[-1] + CLICK_RETRY_S)
                break
            except RuntimeError:
                if len(clicks) == 10:
                    raise
        page = run.until(lambda s: without_cursor(s.rows()) == without_cursor(page_ref))
        return {"first": first, "title": clicks[-1], "click_to_change": gone - clicks[-1],
                "click_to_page": page - clicks[-1], "page": page,
                "engine": first + page - clicks[-1], "clicks": len(clicks), **run.waiting(mode, seconds)}
    finally:
        run.end()


def peer_reference(cmd):
    run = Run(cmd, PEER_CAPTION)
    try:
        run.window()
        time.sleep(3)
        return settled(run, 30).rows()
    finally:
        run.end()


def peer_run(mode, seconds, cmd, page_ref):
    run = Run(cmd, PEER_CAPTION)
    try:
        run.window()
        first = run.until(lambda s: not s.blank())
        page = run.until(lambda s: s.rows() == page_ref)
        return {"first": first, "page": page, "engine": page, **run.waiting(mode, seconds)}
    finally:
        run.end()


def click_until(run, point, test, what):
    """Clicks `point` (again every CLICK_RETRY_S) until a capture passes `test`."""
    for _ in range(10):
        run.click(*point)
        try:
            return run.until(test, limit_s=run.elapsed() + CLICK_RETRY_S)
        except RuntimeError:
            pass
    raise RuntimeError(f"{what} did not come")


def measured(run, seconds):
    return run.idle_share(seconds)  # after SETTLE_S


def morvane_screens_run(seconds, cmd, title_ref, page_ref):
    """The title, the load screen and the first page of one start of the game."""
    park_pointer()
    run = Run(cmd)
    try:
        run.window()
        is_title = lambda s: rows_matching(s.rows(START_RECT), title_ref) >= TITLE_ROWS_MATCH
        run.until(is_title)
        park_pointer()
        out = {"title": measured(run, seconds)}
        click_until(run, LOAD_BUTTON, lambda s: shows(s, [LOAD_HEADING]), "the load screen")
        park_pointer()
        out["load"] = measured(run, seconds)
        xdotool("key", "Escape")
        run.until(is_title)
        click_until(run, START_BUTTON, lambda s: not is_title(s), "the title's end")
        run.until(lambda s: without_cursor(s.rows()) == without_cursor(page_ref))
        park_pointer()
        out["page"] = measured(run, seconds)
        return out
    finally:
        run.end()


def morvane_map_run(seconds, cmd):
    """The map of a start of the game at the map's scene."""
    park_pointer()
    picker = Run(cmd + ["--select-scene"], PICKER_CAPTION)
    try:
        picker.window()
        time.sleep(1)
        # Keys through the focus, not sent to the window: a key sent to a window that its own
        # press closes is never released, and its repeats would be measured as the map's doing.
        xdotool("windowfocus", "--sync", picker.wid)
        xdotool("key", *PICKER_KEYS)
        run = picker
        run.title = None
        time.sleep(1)  # the picker's window goes
        run.window()
        # The calendar's date change and the scene's pages go with clicks.
        for _ in range(60):
            shot = capture(run.wid)
            if shot is not None and shows(shot, MAP_POINTS):
                break
            run.click(400, 150)
            time.sleep(1)
        else:
            raise RuntimeError("the map did not come")
        park_pointer()
        return {"map": measured(run, seconds)}
    finally:
        picker.end()


def peer_screens_run(seconds, cmd, page_ref):
    run = Run(cmd, PEER_CAPTION)
    try:
        run.window()
        run.until(lambda s: s.rows() == page_ref)
        return {"page": measured(run, seconds)}
    finally:
        run.end()


def screens(runs, seconds, morvane_cmd, peer_cmd):
    load_before = load_average()
    title_ref, page_ref = morvane_references(morvane_cmd)
    peer_ref = peer_reference(peer_cmd)
    mine, peer = [], []
    for i in range(runs):
        mine.append(again_once(morvane_screens_run, seconds, morvane_cmd, title_ref, page_ref))
        peer.append(again_once(peer_screens_run, seconds, peer_cmd, peer_ref))
        mine[-1].update(again_once(morvane_map_run, seconds, morvane_cmd))
        print(f"run {i + 1} of {runs}: " + "; ".join(
            f"{screen} {v['wakeups']:.0f} wake-ups/s {v['cpu']:.2f} %" for screen, v in mine[-1].items()) +
              f"; onscripter {peer[-1]['page']['wakeups']:.0f} wake-ups/s {peer[-1]['page']['cpu']:.2f} %",
              file=sys.stderr)
    columns = [("title", mine), ("load", mine), ("page", mine), ("map", mine)]
    med = lambda rows, screen, key: statistics.median(r[screen][key] for r in rows)

    def thread_rate(rows, screen, name):
        return statistics.median(r[screen]["threads"].get(name, 0.0) for r in rows)

    header = f"{'':28}" + "".join(f"{c:>10}" for c, _ in columns) + f"{'peer page':>11}"
    print("wake-ups a second, by thread (medians)")
    print(header)
    names = sorted({n for r in mine for screen, _ in columns for n in r[screen]["threads"]},
                   key=lambda n: (n != "main", n))
    for name in names:
        print(f"{name:28}" + "".join(f"{thread_rate(rows, c, name):>10.1f}" for c, rows in columns) + f"{'':>11}")
    print(f"{'all threads':28}" + "".join(f"{med(rows, c, 'wakeups'):>10.1f}" for c, rows in columns) +
          f"{med(peer, 'page', 'wakeups'):>11.1f}")
    print()
    print("idle cost (medians)")
    print(header)
    for label, key in (("program, one core (%)", "cpu"), ("X server, one core (%)", "x_cpu"),
                       ("write calls a second", "writes")):
        print(f"{label:28}" + "".join(f"{med(rows, c, key):>10.2f}" for c, rows in columns) +
              f"{med(peer, 'page', key):>11.2f}")
    print(f"(medians of {runs} alternating runs of {seconds:g} s on each screen, {SETTLE_S:g} s after it came up; "
          f"load average before: {load_before}, after: {load_average()}. Aims for morvane on a still screen: "
          "at most 70 wake-ups a second in all, and below onscripter.)")


def again_once(run, *args):
    """A run whose program could not open its window on the busy X server is tried once more."""
    try:
        return run(*args)
    except NoWindow as e:
        print(f"{e}; trying once more", file=sys.stderr)
        time.sleep(1)
        return run(*args)


def main():
    mode, runs, seconds = sys.argv[1], int(sys.argv[2]), float(sys.argv[3])
    morvane_cmd, peer_cmd = sys.argv[4].split("\x1f"), sys.argv[5].split("\x1f")
    if mode == "screens":
        screens(runs, seconds, morvane_cmd, peer_cmd)
        return
    title_ref, page_ref = morvane_references(morvane_cmd)
    peer_ref = peer_reference(peer_cmd)
    mine, peer = [], []
    for i in range(runs):
        mine.append(again_once(morvane_run, mode, seconds, morvane_cmd, title_ref, page_ref))
        peer.append(again_once(peer_run, mode, seconds, peer_cmd, peer_ref))
        print(f"run {i + 1} of {runs}: morvane " +
              " ".join(f"{k}={v:.3f}" for k, v in mine[-1].items() if isinstance(v, float)) + "; onscripter " +
              " ".join(f"{k}={v:.3f}" for k, v in peer[-1].items() if isinstance(v, float)), file=sys.stderr)

    def med(rows, key):
        return statistics.median(r[key] for r in rows) if key in rows[0] else None

    def cell(v, fmt):
        return "-" if v is None else format(v, fmt)

    if mode == "idle":
        print(f"{'':30}{'morvane':>12}{'onscripter':>12}")
        for label, key in (("program, one core (%)", "cpu"), ("X server, one core (%)", "x_cpu"),
                           ("write calls a second", "writes")):
            print(f"{label:30}{cell(med(mine, key), '.2f'):>12}{cell(med(peer, key), '.2f'):>12}")
        with open("/proc/loadavg") as f:
            load = " ".join(f.read().split()[:3])
        print(f"(medians of {runs} alternating runs of {seconds:g} s while the page waits; load average now: {load}. "
              "Aim for morvane: under 2 % of a core and below onscripter.)")
        return
    lines = [
        ("start to first frame (s)", "first", ".3f"),
        ("  title takes the click (s)", "title", ".3f"),
        ("  click to the title gone (s)", "click_to_change", ".3f"),
        ("  click to first page (s)", "click_to_page", ".3f"),
        ("start to first page (s)", "page", ".3f"),
        ("engine's own time (s)", "engine", ".3f"),
        ("idle CPU, one core (%)", "cpu", ".1f"),
        ("peak RSS (MB)", "peak", ".1f"),
    ]
    print(f"{'':30}{'morvane':>12}{'onscripter':>12}")
    for label, key, fmt in lines:
        print(f"{label:30}{cell(med(mine, key), fmt):>12}{cell(med(peer, key), fmt):>12}")
    print(f"(medians of {runs} alternating runs. The engine's own time is start to first frame plus click to page for "
          "morvane, whose logo and title timing belong to the game; start to page for the peer. Aims for morvane: "
          "first page within 0.1 s, idle under 2 %, under 40 MB.)")


if __name__ == "__main__":
    main()
