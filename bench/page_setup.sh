# Sourced by the page benchmarks (first_page.sh, idle_page.sh): checks what they need, starts an
# Xvfb on a display number nobody uses (PAGE_BENCH_DISPLAY=:N picks one), points the programs at a
# fresh home, and writes the peer's game: the sample game's first page in its script language and
# in Shift-JIS. Leaves morvane_cmd, peer_cmd, xvfb_pid and work set.
name="$(basename "$0" .sh)"
# PAGE_BENCH_MORVANE and PAGE_BENCH_GAME measure another build (an older one, say).
game="${PAGE_BENCH_GAME:-$PWD/build/sample}"
morvane_bin="${PAGE_BENCH_MORVANE:-$PWD/build/morvane}"
[ -f "$game/Morvane.ini" ] || { echo "$name: build the project first (cmake --build build)" >&2; exit 2; }
# Debian puts the peer's program under /usr/games.
peer_bin="$(command -v onscripter || echo /usr/games/onscripter)"
[ -x "$peer_bin" ] || { echo "$name: onscripter is missing (scripts/deps.sh)" >&2; exit 2; }
command -v python3 >/dev/null && command -v xdotool >/dev/null ||
  { echo "$name: python3 or xdotool is missing (scripts/deps.sh)" >&2; exit 2; }
work="$(mktemp -d)"
xvfb_pid=""
trap 'kill "$xvfb_pid" 2>/dev/null || true; rm -rf "$work"' EXIT

for _ in $(seq 20); do
  if [ -n "${PAGE_BENCH_DISPLAY:-}" ]; then
    display="$PAGE_BENCH_DISPLAY"
  else
    n=$(( 90 + RANDOM % 400 ))
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    display=":$n"
  fi
  Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 50); do xwd -root -display "$display" >/dev/null 2>&1 && break; sleep 0.1; done
  kill -0 "$xvfb_pid" 2>/dev/null && break
  xvfb_pid=""
  [ -n "${PAGE_BENCH_DISPLAY:-}" ] && break
done
[ -n "$xvfb_pid" ] || { echo "$name: no X server could be started" >&2; exit 2; }
export DISPLAY="$display" SDL_AUDIODRIVER=dummy HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" \
  XDG_DATA_HOME="$work/home/data" XDG_RUNTIME_DIR="$work"
mkdir -p "$HOME"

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

morvane_cmd=("$morvane_bin" --install "$game")
# Its SDL would fall back to drawing on the terminal when it cannot reach the X server.
peer_cmd=(env SDL_VIDEODRIVER=x11 "$peer_bin" --root "$peer")

# The two command lines for bench/page_bench.py, their words joined by the unit separator.
joined() { local IFS=$'\x1f'; echo "$*"; }
