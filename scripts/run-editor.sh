#!/usr/bin/env bash
# Builds the editor and starts it; arguments are passed on (a GIF file to open).
set -euo pipefail
# File names are taken relative to where the script was called from.
args=()
for arg in "$@"; do
  if [ -e "$arg" ]; then args+=("$(realpath "$arg")"); else args+=("$arg"); fi
done
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j2
if [ -x build/app/avuzidar ]; then
  exec build/app/avuzidar "${args[@]}"
fi
exec build/cli/avuzidar-cli --help
