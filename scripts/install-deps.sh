#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need; quiet and quick when all are present.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  qt6-base-dev
  libgraphicsmagick++1-dev
  libavformat-dev libavcodec-dev libswscale-dev libavutil-dev
  libjpeg62-turbo-dev zlib1g-dev libpng-dev
  nlohmann-json3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libgif-dev
)
case "${1:-}" in
  # other programs' GIFs are references in the tests and the benchmarks
  --test) packages+=(gifsicle imagemagick) ;;
  # fuzzing, looking at the running editor, and the ffmpeg program as the AVI benchmark's reference
  --dev) packages+=(gifsicle imagemagick clang libclang-rt-14-dev xvfb x11-apps xdotool openbox ffmpeg) ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
