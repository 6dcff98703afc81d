#!/usr/bin/env bash
# The independent check of the Flash export, outside the test suite: writes
# movies from a few animations with avuzidar-cli swf, reads them with
# swf-parser from the npm registry (every tag's body consumed exactly), and
# with --play plays them in Ruffle (npm, self-hosted) in headless Chromium
# (Debian), taking screenshots to look at.
#   scripts/check-flash-movies.sh [--play] [OUTDIR]
# Needs: build/cli/avuzidar-cli, ImageMagick's convert, node and npm;
# --play also chromium.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
play=0
[ "${1:-}" = --play ] && { play=1; shift; }
out=${1:-$(mktemp -d)}
mkdir -p "$out/movies" "$out/shots"
cli=$root/build/cli/avuzidar-cli
[ -x "$cli" ] || { echo "build avuzidar-cli first (cmake --build build)"; exit 1; }

cp scripts/flash-check/package.json scripts/flash-check/*.mjs "$out/"
(cd "$out" && npm install --no-audit --no-fund --silent >/dev/null)

cd "$out/movies"
convert -size 200x100 -delay 100 xc:red -delay 300 'xc:#00c000' xc:blue -loop 0 slow.gif
convert -size 100x50 -delay 10 xc:red xc:lime xc:blue -loop 0 three.gif
convert -size 120x80 -delay 0 xc:red xc:yellow xc:blue -loop 0 zero.gif
convert -size 160x120 -delay 50 xc:navy \( -size 40x40 xc:yellow -repage +60+40 \) -loop 0 -set dispose none optimised.gif
convert -size 4000x20 -delay 50 xc:orange xc:purple -loop 0 wide.gif
for gif in *.gif; do
  "$cli" swf "$gif" "${gif%.gif}.swf" > "${gif%.gif}.html"
done
cd "$out"
node check-swf.mjs movies/*.swf

if [ $play = 1 ]; then
  for movie in slow optimised three; do
    { printf '<!doctype html><html><head><meta charset="utf-8"><script>window.RufflePlayer = {config: {autoplay: "on", unmuteOverlay: "hidden", splashScreen: false, letterbox: "off", contextMenu: "off", publicPath: "/node_modules/@ruffle-rs/ruffle/", warnOnUnsupportedContent: false}};</script>'
      printf '<script src="/node_modules/@ruffle-rs/ruffle/ruffle.js"></script><style>body {margin: 0; background: #ddd}</style></head><body>\n'
      cat "movies/$movie.html"
      printf '</body></html>\n'; } > "movies/$movie.page.html"
  done
  port=8765
  python3 -m http.server $port --bind 127.0.0.1 >/dev/null 2>&1 &
  server=$!
  trap 'kill $server' EXIT
  sleep 1
  node shoot.mjs $port movies/slow.page.html shots/slow 300 1300 2300 3300 4300 5300 6300 7300 8300 9300 10300
  node shoot.mjs $port movies/optimised.page.html shots/optimised 200 700 1200 1700
  node shoot.mjs $port movies/three.page.html shots/three 100 250 400 550 700
  echo "screenshots in $out/shots: slow.swf shows red, green and blue, each fading in from pale to full over 1 and 3 seconds"
fi
