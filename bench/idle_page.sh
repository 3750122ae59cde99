#!/usr/bin/env bash
# CPU while a story page waits for the reader: the sample game's first page against a peer engine
# (Debian's onscripter) showing the same page of Japanese text, each in turn on the same Xvfb, in
# alternating runs. For each program: its share of one core, the X server's share meanwhile, and
# the write calls it makes a second (its requests to the X server, mostly). Medians of the runs.
# Usage: bench/idle_page.sh [RUNS] [SECONDS] (default 5 runs of 10 s). Needs the default build
# (build/) and the packages of scripts/deps.sh. PAGE_BENCH_DISPLAY=:N picks the display number.
# MORVANE_DRAW_EVERY_FRAME=1 in the environment measures the game composing every frame.
#
# The game is played as a person would: the logo runs out, the title's start button is clicked,
# and the measure starts once the page equals the settled page of a first run (text typed out).
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-5}"
seconds="${2:-10}"
source bench/page_setup.sh
export XVFB_PID="$xvfb_pid"
python3 bench/page_bench.py idle "$runs" "$seconds" "$(joined "${morvane_cmd[@]}")" "$(joined "${peer_cmd[@]}")"
