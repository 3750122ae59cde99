#!/usr/bin/env bash
# CPU while a story page waits for the reader: the sample game's first page against a peer engine
# (Debian's onscripter) showing one page of Japanese text, each in turn on the same Xvfb, in
# alternating runs. For each program: its share of one core, the X server's share meanwhile, and
# the write calls it makes a second (its requests to the X server, mostly). Medians of the runs.
# Usage: bench/idle_page.sh [RUNS] [SECONDS] (default 5 runs of 10 s). Needs the default build
# (build/) and the packages of scripts/deps.sh; python3 reads the screen dumps.
# MORVANE_DRAW_EVERY_FRAME=1 in the environment measures the game composing every frame.
#
# The game is played as a person would: the logo runs out, the title's start button is clicked,
# and the measure starts once the page's window is on the screen and its text has been typed out.
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-5}"
seconds="${2:-10}"
game="$PWD/build/sample"
[ -f "$game/Morvane.ini" ] || { echo "idle_page: build the project first (cmake --build build)" >&2; exit 2; }
peer_bin="$(command -v onscripter || echo /usr/games/onscripter)"
[ -x "$peer_bin" ] || { echo "idle_page: onscripter is missing (scripts/deps.sh)" >&2; exit 2; }
command -v python3 >/dev/null || { echo "idle_page: python3 is missing" >&2; exit 2; }
work="$(mktemp -d)"
trap 'kill "${xvfb_pid:-}" 2>/dev/null || true; rm -rf "$work"' EXIT

# A display number nobody uses: others may run their own servers on this machine.
xvfb_pid=""
for _ in $(seq 20); do
  n=$(( 90 + RANDOM % 400 ))
  [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
  display=":$n"
  Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 50); do xwd -root -display "$display" >/dev/null 2>&1 && break; sleep 0.1; done
  kill -0 "$xvfb_pid" 2>/dev/null && break
  xvfb_pid=""
done
[ -n "$xvfb_pid" ] || { echo "idle_page: no X server could be started" >&2; exit 2; }
export DISPLAY="$display" SDL_AUDIODRIVER=dummy HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" \
  XDG_DATA_HOME="$work/home/data" XDG_RUNTIME_DIR="$work"
mkdir -p "$HOME"

# The peer's game: one page of the sample game's text, in its script language and in Shift-JIS.
peer="$work/peer"
mkdir -p "$peer"
ln -s /usr/share/fonts/opentype/ipafont-gothic/ipag.ttf "$peer/default.ttf"
iconv -f UTF-8 -t CP932 > "$peer/0.txt" <<'SCRIPT'
*define
caption "idle page"
game
*start
bg #203048,1
四月一日。窓の外で、小鳥が鳴いている。\
end
SCRIPT

# Colours of screen points, "x,y" each, as rrggbb.
cat > "$work/pixels.py" <<'PY'
import struct, sys
d = sys.stdin.buffer.read()
h = struct.unpack('>25I', d[:100])
bpp = h[11] // 8
base = h[0] + h[19] * 12
for xy in sys.argv[1:]:
    x, y = map(int, xy.split(','))
    b = d[base + y * h[12] + x * bpp:base + y * h[12] + x * bpp + 3]
    print('%02x%02x%02x' % (b[2], b[1], b[0]))
PY
pixels() { xwd -root -silent -display "$display" | python3 "$work/pixels.py" "$@"; }
# "r g b" of rrggbb.
rgb() { echo "$(( 16#${1:0:2} )) $(( 16#${1:2:2} )) $(( 16#${1:4:2} ))"; }

# Waits (at most $1 tenths of a second) until test "$2" holds for the colour at game point $3,$4.
wait_colour() {
  local tries="$1" test="$2" x="$3" y="$4" r g b
  for _ in $(seq "$tries"); do
    read -r r g b <<< "$(rgb "$(pixels "$(( wx + x )),$(( wy + y ))")")"
    if eval "$test"; then return 0; fi
    sleep 0.1
  done
  return 1
}

# Prints "GAME_PERCENT X_PERCENT WRITES_PER_SECOND" over $seconds for process $1.
sample() {
  local pid="$1" g0 g1 x0 x1 w0 w1 hz
  hz=$(getconf CLK_TCK)
  kill -0 "$pid" 2>/dev/null || { echo "idle_page: process $pid ended before the measure" >&2; return 1; }
  g0=$(awk '{print $14 + $15}' "/proc/$pid/stat"); x0=$(awk '{print $14 + $15}' "/proc/$xvfb_pid/stat")
  w0=$(awk '/^syscw/ {print $2}' "/proc/$pid/io")
  sleep "$seconds"
  kill -0 "$pid" 2>/dev/null || { echo "idle_page: process $pid ended during the measure" >&2; return 1; }
  g1=$(awk '{print $14 + $15}' "/proc/$pid/stat"); x1=$(awk '{print $14 + $15}' "/proc/$xvfb_pid/stat")
  w1=$(awk '/^syscw/ {print $2}' "/proc/$pid/io")
  awk -v g=$(( g1 - g0 )) -v x=$(( x1 - x0 )) -v w=$(( w1 - w0 )) -v hz="$hz" -v s="$seconds" \
    'BEGIN { printf "%.2f %.2f %.1f\n", 100 * g / hz / s, 100 * x / hz / s, w / s }'
}

measure_game() {
  "$PWD/build/morvane" --install "$game" >/dev/null 2>&1 &
  local pid=$! window=""
  for _ in $(seq 300); do
    window=$(xdotool search --onlyvisible --name "Version" 2>/dev/null | head -1 || true)
    [ -n "$window" ] && break
    sleep 0.1
  done
  [ -n "$window" ] || { echo "idle_page: the game's window did not show" >&2; kill -9 "$pid"; return 1; }
  eval "$(xdotool getwindowgeometry --shell "$window")"
  wx=$X wy=$Y
  # The title: its green field at the lower left. Then its start button.
  wait_colour 900 '[ $g -gt $(( r + 20 )) ] && [ $g -gt $(( b + 20 )) ]' 100 550 ||
    { echo "idle_page: the title did not show" >&2; kill -9 "$pid"; return 1; }
  sleep 0.5
  xdotool mousemove $(( wx + 566 )) $(( wy + 333 )) click 1
  # The page: the message window, brown, over the same place; then its text typed out.
  wait_colour 300 '[ $r -gt $(( b + 20 )) ] && [ $r -ge $g ]' 100 550 ||
    { echo "idle_page: the page did not show" >&2; kill -9 "$pid"; return 1; }
  xdotool mousemove 1020 760
  sleep 4
  local status=0
  sample "$pid" || status=1
  kill -9 "$pid" 2>/dev/null; wait "$pid" 2>/dev/null || true
  sleep 0.5
  return $status
}

measure_peer() {
  "$peer_bin" --root "$peer" >/dev/null 2>&1 &
  local pid=$! status=0
  sleep 4
  sample "$pid" || status=1
  kill -9 "$pid" 2>/dev/null; wait "$pid" 2>/dev/null || true
  sleep 0.5
  return $status
}

# Runs measure_$1 until it gives a figure (the peer now and then ends by itself at start-up).
measure() {
  for _ in 1 2 3; do
    "measure_$1" && return 0
  done
  echo "idle_page: no figure for $1" >&2
  return 1
}

: > "$work/morvane.txt"
: > "$work/peer.txt"
for i in $(seq "$runs"); do
  measure game >> "$work/morvane.txt"
  measure peer >> "$work/peer.txt"
  echo "run $i of $runs done" >&2
done

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
printf "%-10s %16s %16s %16s\n" "" "program (%)" "X server (%)" "writes/s"
for who in morvane peer; do
  name=$who; [ "$who" = peer ] && name=onscripter
  printf "%-10s %16s %16s %16s\n" "$name" "$(cut -d' ' -f1 "$work/$who.txt" | median)" \
    "$(cut -d' ' -f2 "$work/$who.txt" | median)" "$(cut -d' ' -f3 "$work/$who.txt" | median)"
done
echo "(medians of $runs alternating runs of ${seconds} s; load average now: $(cut -d' ' -f1-3 /proc/loadavg))"
echo "(aim for morvane while the page waits: under 2 % of a core and below onscripter)"
