#!/usr/bin/env bash
# The first story page of the sample game against a peer engine (Debian's onscripter) showing the
# same page of Japanese text, on one Xvfb, in alternating runs: time from start to the first frame
# and to the first full page (for morvane through the logo, the title and a click on its start
# button), CPU share of one core while the page waits for the reader, and peak resident memory.
# Usage: bench/first_page.sh [RUNS] (default 5). Needs the default build (build/) and the packages
# of scripts/deps.sh. The measuring is done by bench/page_bench.py. PAGE_BENCH_DISPLAY=:N picks the
# display number.
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-5}"
source bench/page_setup.sh
python3 bench/page_bench.py first "$runs" 0 "$(joined "${morvane_cmd[@]}")" "$(joined "${peer_cmd[@]}")"
