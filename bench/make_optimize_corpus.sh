#!/bin/bash
# Rebuilds the optimizer benchmark's corpus of real animations, none made by
# our own code: the multi-frame GIFs that Debian packages ship (emoticon
# themes, test suites, documentation), and animations made with FFmpeg and
# ImageMagick from the sample videos and photos of OpenCV's documentation.
#
#   bench/make_optimize_corpus.sh [DIR]      (default /work/corpus)
#
# Needs apt-get (the packages are only downloaded, not installed), dpkg-deb,
# gifsicle (to count frames), ffmpeg and ImageMagick's convert
# (scripts/install-deps.sh --dev).
set -euo pipefail

out=${1:-/work/corpus}
for tool in apt-get dpkg-deb gifsicle ffmpeg convert sha1sum; do
  command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"

packages=(pidgin-themes gdk-pixbuf-tests mediawiki phpmyadmin opencv-doc)
(cd "$work" && apt-get download "${packages[@]}" >/dev/null 2>&1) || {
  echo "apt-get download failed (run apt-get update first)" >&2
  exit 1
}
for deb in "$work"/*.deb; do
  dpkg-deb -x "$deb" "$work/tree"
done

frames() { { gifsicle --info "$1" 2>/dev/null || true; } | sed -n '1s/.* \([0-9][0-9]*\) images.*/\1/p'; }

# Shipped GIFs: multi-frame only, each picture once.
declare -A seen
while IFS= read -r -d '' gif; do
  n=$(frames "$gif")
  [[ -n "$n" && "$n" -gt 1 ]] || continue
  sum=$(sha1sum "$gif" | cut -c1-40)
  [[ -z "${seen[$sum]:-}" ]] || continue
  seen[$sum]=1
  rel=${gif#"$work/tree/usr/share/"}
  rel=${rel#"$work/tree/usr/libexec/installed-tests/"}
  name=$(echo "${rel%.gif}" | tr '/ ' '__' | tr -cd 'A-Za-z0-9_.+-')
  cp "$gif" "$out/deb_${name}.gif"
done < <(find "$work/tree" -iname '*.gif' -print0 | sort -z)

data=$work/tree/usr/share/doc/opencv-doc/examples/data
html=$work/tree/usr/share/doc/opencv-doc/opencv4/html
gunzip -c "$html/box.mp4.gz" >"$work/box.mp4"
gunzip -c "$html/cup.mp4.gz" >"$work/cup.mp4"

# FFmpeg: one palette for the clip (or one per frame), several ditherers.
# ffgif NAME INPUT START SECONDS FILTERS PALETTEGEN PALETTEUSE
ffgif() {
  local name=$1 input=$2 start=$3 seconds=$4 filters=$5 gen=$6 use=$7
  ffmpeg -v error -y -ss "$start" -t "$seconds" -i "$input" \
    -filter_complex "[0:v]${filters},split[a][b];[a]palettegen=${gen}[p];[b][p]paletteuse=${use}" \
    -loop 0 "$out/ffmpeg_${name}.gif"
}
ffgif vtest_320_diff_bayer "$data/vtest.avi" 0 12 "fps=10,scale=320:-1" "stats_mode=diff" "dither=bayer:bayer_scale=3"
ffgif vtest_480_sierra "$data/vtest.avi" 30 5 "fps=10,scale=480:-1" "stats_mode=full" "dither=sierra2_4a"
ffgif vtest_240_local_none "$data/vtest.avi" 50 6 "fps=8,scale=240:-1" "stats_mode=single" "new=1:dither=none"
ffgif vtest_400_rect_bayer "$data/vtest.avi" 10 10 "fps=10,scale=400:-1" "stats_mode=diff:max_colors=128" "dither=bayer:bayer_scale=2:diff_mode=rectangle"
ffgif megamind_360_diff_bayer "$data/Megamind.avi" 0 5 "fps=12,scale=360:-1" "stats_mode=diff" "dither=bayer:bayer_scale=4:diff_mode=rectangle"
ffgif megamind_480_floyd "$data/Megamind.avi" 2 3 "fps=10,scale=480:-1" "stats_mode=full" "dither=floyd_steinberg"
ffgif megamind_240_none "$data/Megamind.avi" 0 11 "fps=15,scale=240:-1" "max_colors=64" "dither=none"
ffgif tree_full_sierra "$data/tree.avi" 0 12 "fps=15" "stats_mode=full" "dither=sierra2_4a"
ffgif tree_local_none "$data/tree.avi" 0 6 "fps=10" "stats_mode=single" "new=1:dither=none"
ffgif box_320_bayer "$work/box.mp4" 0 8 "fps=10,scale=320:-1" "stats_mode=diff" "dither=bayer:bayer_scale=3"
ffgif box_480_none "$work/box.mp4" 5 3 "fps=12,scale=480:-1" "max_colors=128" "dither=none"
ffgif cup_320_floyd "$work/cup.mp4" 0 5 "fps=10,scale=320:-1" "stats_mode=full" "dither=floyd_steinberg"
ffgif cup_400_rect "$work/cup.mp4" 0 4 "fps=12,scale=400:-1" "stats_mode=diff" "dither=sierra2_4a:diff_mode=rectangle"
# A still photo panned and zoomed.
ffstill() {
  local name=$1 input=$2 seconds=$3 motion=$4 gen=$5 use=$6
  ffmpeg -v error -y -loop 1 -framerate 10 -t "$seconds" -i "$input" \
    -filter_complex "[0:v]${motion},split[a][b];[a]palettegen=${gen}[p];[b][p]paletteuse=${use}" \
    -loop 0 "$out/ffmpeg_${name}.gif"
}
ffstill fruits_zoom_bayer "$data/fruits.jpg" 5 "zoompan=z='min(zoom+0.01,1.5)':d=1:s=360x288" "stats_mode=full" "dither=bayer:bayer_scale=2"
ffstill baboon_pan_floyd "$data/baboon.jpg" 5 "zoompan=z=1.5:x='on*3':y='on*2':d=1:s=256x256" "stats_mode=full" "dither=floyd_steinberg"

# ImageMagick: frames from FFmpeg, quantised and written by convert.
# imgif NAME INPUT START SECONDS FILTERS CONVERT-OPTIONS...
imgif() {
  local name=$1 input=$2 start=$3 seconds=$4 filters=$5
  shift 5
  local dir=$work/frames_$name
  mkdir -p "$dir"
  ffmpeg -v error -y -ss "$start" -t "$seconds" -i "$input" -vf "$filters" "$dir/%04d.png"
  convert "$dir"/*.png "$@" -loop 0 "$out/imagemagick_${name}.gif"
}
imgif vtest_320 "$data/vtest.avi" 20 5 "fps=10,scale=320:-1" -delay 10
imgif vtest_320_layers "$data/vtest.avi" 20 5 "fps=10,scale=320:-1" -delay 10 -layers Optimize
imgif megamind_320_ordered "$data/Megamind.avi" 0 6 "fps=10,scale=320:-1" -delay 10 -ordered-dither o8x8,6
imgif tree_64 "$data/tree.avi" 5 6 "fps=10" -delay 10 +dither -colors 64
imgif box_320_remap "$work/box.mp4" 0 5 "fps=8,scale=320:-1" -delay 12 -colors 96 -layers OptimizeTransparency
imgif cup_240 "$work/cup.mp4" 0 5 "fps=10,scale=240:-1" -delay 10

count=$(ls "$out"/*.gif | wc -l)
bytes=$(cat "$out"/*.gif | wc -c)
echo "$count animations, $bytes bytes in $out"
