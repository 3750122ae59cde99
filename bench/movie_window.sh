#!/usr/bin/env bash
# CPU while a movie plays in a real window: the sample game's ending movie (ED.MPG) on the movie
# screen against ffplay playing the same file, each in turn on one Xvfb, in interleaved pairs so
# both meet the same machine load. For each program: its share of one core and the X server's
# share meanwhile; for the game also the frames it presents a second. Medians and ranges of the
# pairs, and the game's CPU as a multiple of ffplay's.
# Usage: bench/movie_window.sh [PAIRS] (default 5). Needs the default build (build/), ffplay,
# xdotool and python3. MORVANE_DRAW_EVERY_FRAME=1 in the environment measures the game composing
# every frame; MOVIE_BENCH_MORVANE=PATH measures another build of the game (an older one, say).
#
# The game starts at the scene picker, whose first scene (a story that plays movie 0 of the table
# at once) is clicked and taken; the measure starts half a second after the player's threads are up.
set -euo pipefail
cd "$(dirname "$0")/.."
pairs="${1:-5}"
game_src="$PWD/build/sample"
tool="$PWD/build/morvane-tool"
[ -f "$game_src/Morvane.ini" ] && [ -x "$tool" ] || { echo "movie_window: build the project first" >&2; exit 2; }
for p in ffplay xdotool python3 Xvfb; do
  command -v "$p" >/dev/null || { echo "movie_window: $p is missing" >&2; exit 2; }
done
work="$(mktemp -d)"
xvfb_pid=""
trap 'kill "$xvfb_pid" 2>/dev/null || true; rm -rf "$work"' EXIT

# The sample game with a story that opens with the movie.
mkdir -p "$work/game" "$work/data"
cp "$game_src"/* "$work/game/" 2>/dev/null || true
"$tool" fpk extract "$game_src/data.fpk" "$work/data" >/dev/null
rm -f "$work"/data/A*.spt "$work"/data/ACT_A.*
cat > "$work/movie.src" <<'SCRIPT'
act A
text t: 映画
scene 0/0 next=end title="映画"
  movie 0
  end
SCRIPT
"$tool" script assemble -o "$work/data" "$work/movie.src" >/dev/null
"$tool" fpk pack "$work/game/data.fpk" "$work"/data/* >/dev/null
"$tool" fpk cat "$game_src/movie.fpk" ED.MPG > "$work/ED.MPG"

exec 3< <(Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp 2>/dev/null)
xvfb_pid=$!
read -r -t 20 display <&3 || { echo "movie_window: no X server could be started" >&2; exit 2; }
export DISPLAY=":$display" SDL_AUDIODRIVER=dummy HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" \
  XDG_DATA_HOME="$work/home/data" XDG_RUNTIME_DIR="$work" XVFB_PID="$(pgrep -P "$xvfb_pid" Xvfb || echo "$xvfb_pid")"
mkdir -p "$HOME"
python3 bench/movie_window.py "$pairs" "${MOVIE_BENCH_MORVANE:-$PWD/build/morvane}" "$work/game" "$work/ED.MPG"
