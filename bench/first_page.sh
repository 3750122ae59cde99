#!/usr/bin/env bash
# The first story page of the sample game against a peer engine (Debian's onscripter) showing the
# same page of Japanese text, on one Xvfb, in alternating runs: time from start to the first frame
# and to the first full page (for morvane through the logo, the title and a click on its start
# button), CPU share of one core while the page waits for the reader, and peak resident memory.
# Usage: bench/first_page.sh [RUNS] (default 5). Needs the default build (build/) and the packages
# of scripts/deps.sh. The measuring is done by bench/first_page.py. FIRST_PAGE_DISPLAY=:N picks the
# display number.
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-5}"
game="$PWD/build/sample"
[ -f "$game/Morvane.ini" ] || { echo "first_page: build the project first (cmake --build build)" >&2; exit 2; }
# Debian puts the peer's program under /usr/games.
peer_bin="$(command -v onscripter || echo /usr/games/onscripter)"
[ -x "$peer_bin" ] || { echo "first_page: onscripter is missing (scripts/deps.sh)" >&2; exit 2; }
work="$(mktemp -d)"
trap 'kill "${xvfb_pid:-}" 2>/dev/null || true; rm -rf "$work"' EXIT

display="${FIRST_PAGE_DISPLAY:-:$(( 90 + RANDOM % 400 ))}"
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do xwd -root -display "$display" >/dev/null 2>&1 && break; sleep 0.1; done
export DISPLAY="$display" SDL_AUDIODRIVER=dummy HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" \
  XDG_DATA_HOME="$work/home/data" XDG_RUNTIME_DIR="$work"
mkdir -p "$HOME"

# The peer's game: the sample game's first page, in its script language and in Shift-JIS.
peer="$work/peer"
mkdir -p "$peer"
ln -s /usr/share/fonts/opentype/ipafont-gothic/ipag.ttf "$peer/default.ttf"
iconv -f UTF-8 -t CP932 > "$peer/0.txt" <<'SCRIPT'
*define
caption "first page"
game
*start
bg #203048,1
四月一日。窓の外で、小鳥が鳴いている。\
end
SCRIPT

morvane_cmd=("$PWD/build/morvane" --install "$game")
# Its SDL would fall back to drawing on the terminal when it cannot reach the X server.
peer_cmd=(env SDL_VIDEODRIVER=x11 "$peer_bin" --root "$peer")

python3 bench/first_page.py "$runs" "$(IFS=$'\x1f'; echo "${morvane_cmd[*]}")" \
  "$(IFS=$'\x1f'; echo "${peer_cmd[*]}")"
