#!/usr/bin/env bash
# The first story page of the sample game against a peer engine (Debian's onscripter) showing the
# same page of Japanese text, each on its own Xvfb, in alternating runs: time from start to the
# first full page, CPU share of one core while the page waits for the reader, and peak resident
# memory. Usage: bench/first_page.sh [RUNS] (default 5). Needs the default build (build/) and the
# packages of scripts/deps.sh.
#
# The page counts as full when the whole screen equals the one the program shows once it has
# settled (taken 3 s after its start in a warm-up run); the screen is read every few milliseconds.
# Until the sample game's title screen exists, its first page cannot be reached and the figure
# for morvane is that of its first settled frame after start-up.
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

display=":$(( 90 + RANDOM % 400 ))"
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
peer_cmd=("$peer_bin" --root "$peer")

# Runs one program; prints "SECONDS_TO_PAGE CPU_PERCENT PEAK_KB". $1: reference screen or "".
measure() {
  local reference="$1"; shift
  "$@" >/dev/null 2>&1 &
  local pid=$! start now first=""
  start=$(date +%s%N)
  if [ -n "$reference" ]; then
    for _ in $(seq 2000); do
      if xwd -root -display "$display" 2>/dev/null | cmp -s - "$reference"; then
        now=$(date +%s%N)
        first=$(( now - start ))
        break
      fi
      sleep 0.002
    done
  fi
  sleep 2
  local t0 t1
  t0=$(awk '{print $14 + $15}' "/proc/$pid/stat")
  sleep 5
  t1=$(awk '{print $14 + $15}' "/proc/$pid/stat")
  local peak
  peak=$(awk '/VmHWM/ {print $2}' "/proc/$pid/status")
  kill -9 "$pid" 2>/dev/null; wait "$pid" 2>/dev/null || true
  local ticks
  ticks=$(getconf CLK_TCK)
  awk -v f="${first:-0}" -v c=$(( t1 - t0 )) -v hz="$ticks" -v p="$peak" \
    'BEGIN { printf "%.3f %.1f %d\n", f / 1e9, 100 * c / hz / 5, p }'
}

reference() {
  local out="$1"; shift
  "$@" >/dev/null 2>&1 &
  local pid=$!
  sleep 3
  xwd -root -display "$display" > "$out"
  kill -9 "$pid" 2>/dev/null; wait "$pid" 2>/dev/null || true
  sleep 0.5
}

reference "$work/morvane.xwd" "${morvane_cmd[@]}"
reference "$work/peer.xwd" "${peer_cmd[@]}"

: > "$work/morvane.txt"
: > "$work/peer.txt"
for i in $(seq "$runs"); do
  measure "$work/morvane.xwd" "${morvane_cmd[@]}" >> "$work/morvane.txt"
  measure "$work/peer.xwd" "${peer_cmd[@]}" >> "$work/peer.txt"
  echo "run $i of $runs done" >&2
done

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
printf "%-10s %18s %18s %14s\n" "" "first page (s)" "idle CPU (%)" "peak RSS (MB)"
for who in morvane peer; do
  f=$(cut -d' ' -f1 "$work/$who.txt" | median)
  c=$(cut -d' ' -f2 "$work/$who.txt" | median)
  m=$(cut -d' ' -f3 "$work/$who.txt" | median)
  name=$who; [ "$who" = peer ] && name=onscripter
  printf "%-10s %18s %18s %14.1f\n" "$name" "$f" "$c" "$(echo "$m / 1024" | bc -l)"
done
echo "(medians of $runs alternating runs; aims for morvane: first page within 0.1 s, idle under 2 %, under 40 MB)"
