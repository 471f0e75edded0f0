#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need,
# and nothing when they are all there already. Run as root, or with sudo
# on PATH.
set -euo pipefail

packages=(
  cmake g++ ninja-build pkg-config
  libsdl2-dev libx11-dev libcairo2-dev libpango1.0-dev fonts-liberation2 fonts-dejavu-core
  fonts-droid-fallback fonts-noto-color-emoji
  libmp3lame-dev libsndfile1-dev libtag1-dev libglib2.0-dev
  libgtest-dev libgmock-dev libbenchmark-dev zlib1g-dev
  clang libclang-rt-14-dev
  shared-mime-info xdg-utils libglib2.0-bin desktop-file-utils
  libfile-mimeinfo-perl
  xvfb xauth x11-xkb-utils x11-utils openbox xdotool imagemagick libgtk-3-dev
  libgdk-pixbuf-2.0-dev
  lame hyperfine parallel
  dbus
  at-spi2-core python3-pyatspi
  flac sox id3v2 opus-tools vorbis-tools ffmpeg
  appstream groff-base man-db
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "setup: installing ${missing[*]}"
sudo=""
[[ $(id -u) -eq 0 ]] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
