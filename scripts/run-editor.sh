#!/usr/bin/env bash
# Builds the editor and starts it; arguments are passed on (a GIF file to open).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j2
if [ -x build/app/avuzidar ]; then
  exec build/app/avuzidar "$@"
fi
exec build/cli/avuzidar-cli --help
