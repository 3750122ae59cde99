#!/usr/bin/env bash
# What the sample game costs on the screens where a player lingers (the title, the load screen, the
# first story page, the map) while nothing changes on them: wake-ups a second of each thread, the
# program's and the X server's share of a core and the program's write calls a second, beside a
# peer engine (Debian's onscripter) showing one page of text, in alternating runs on one Xvfb.
# Usage: bench/idle_screens.sh [RUNS] [SECONDS] (default 3 runs of 10 s a screen). Needs the
# default build (build/) and the packages of scripts/deps.sh. PAGE_BENCH_DISPLAY=:N picks the
# display number. The machine's load average is printed with the figures: on a busy machine
# involuntary switches add to the wake-ups of threads that run.
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-3}"
seconds="${2:-10}"
source bench/page_setup.sh
export XVFB_PID="$xvfb_pid"
python3 bench/page_bench.py screens "$runs" "$seconds" "$(joined "${morvane_cmd[@]}")" "$(joined "${peer_cmd[@]}")"
