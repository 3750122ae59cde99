#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each one for a bounded time over its corpus
# (fuzz/corpus/<target>/). `--cmake-options` prints the options of that build and exits.
set -euo pipefail
cd "$(dirname "$0")/.."
# The fuzz targets live in the sanitizer build (build-san), which ./test also runs the tests from.
options=(-DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DMORVANE_SANITIZE=ON
  -DMORVANE_FUZZ=ON -DMORVANE_BENCH=OFF -DMORVANE_WERROR=ON)
if [ "${1:-}" = "--cmake-options" ]; then
  echo "${options[@]}"
  exit 0
fi
shopt -s nullglob
targets=(fuzz/*.cpp)
if [ ${#targets[@]} -eq 0 ]; then
  echo "no fuzz targets"
  exit 0
fi
# The whole run is bounded: FUZZ_TOTAL_SECONDS (default 150) of fuzzing is shared out over the
# targets, at least 5 s each, and they run one per core at a time; FUZZ_SECONDS fixes the time per
# target instead.
build=build-san
cmake -S . -B "$build" -G Ninja "${options[@]}" >/dev/null
names=()
for t in "${targets[@]}"; do names+=("fuzz_$(basename "$t" .cpp)"); done
cmake --build "$build" -j"$(nproc)" --target "${names[@]}"
seconds=${FUZZ_SECONDS:-$(( ${FUZZ_TOTAL_SECONDS:-150} / ${#targets[@]} ))}
[ "$seconds" -ge 5 ] || seconds=5
# One target per core at a time; a failing target's log is shown once all have ended.
fuzz_one() {
  local name=$1 corpus="fuzz/corpus/$1" work="$build/corpus/$1"
  mkdir -p "$work"
  [ -d "$corpus" ] && cp -r "$corpus/." "$work/"
  local status=0
  ASAN_OPTIONS=detect_leaks=1 "$build/fuzz/fuzz_$name" -max_total_time="$seconds" -rss_limit_mb=2048 \
    -print_final_stats=0 -artifact_prefix="$build/$name-" "$work" >"$build/$name.log" 2>&1 || status=$?
  echo "$status" >"$build/$name.status"
}
jobs=$(nproc)
running=0
rm -f "$build"/*.status
for t in "${targets[@]}"; do
  name=$(basename "$t" .cpp)
  echo "fuzz: $name for ${seconds}s"
  fuzz_one "$name" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n
    running=$((running - 1))
  fi
done
wait
failed=0
for t in "${targets[@]}"; do
  name=$(basename "$t" .cpp)
  log="$build/$name.log"
  if [ "$(cat "$build/$name.status" 2>/dev/null)" != 0 ]; then
    echo "fuzz: $name failed"
    tail -n 60 "$log"
    failed=1
  else
    echo "fuzz: $name: $(tail -n 1 "$log")"
  fi
done
exit "$failed"
