#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the game need, when any is missing.
# Idempotent and quiet when everything is present.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build ccache pkg-config clang libclang-rt-14-dev clang-format
  # platform back ends
  libsdl2-dev
  libpng-dev libjpeg-dev zlib1g-dev
  libvorbis-dev libogg-dev
  libfreetype-dev libfontconfig-dev
  libavformat-dev libavcodec-dev libavutil-dev libswscale-dev libswresample-dev
  libpixman-1-dev
  fonts-ipafont-gothic fonts-ipafont-mincho
  # the sample game's voices
  espeak-ng
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xdotool x11-apps libx11-dev python3
  # kills a tool at a chosen system call (the interrupted-write tests)
  strace
  # a small window manager: full screen under one, besides the bare X server
  evilwm
  # the peer measured by bench/first_page.sh
  onscripter
  # the movie player the game's CPU share during a movie is compared with
  ffmpeg
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

echo "deps: installing ${missing[*]}" >&2
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq >/dev/null
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
