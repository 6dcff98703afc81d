#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer and runs one of them for
# MINUTES on a scratch corpus seeded from fuzz/TARGET/; prints the runs and
# the finds. Extra arguments go to libFuzzer and override the defaults.
#
#   nice -n 19 fuzz/run.sh fuzz_optimizer 30
#   fuzz/run.sh fuzz_gif_reader 5 -max_len=512
#
# The build goes to build-fuzz (or $AVUZ_FUZZ_BUILD); each run starts afresh
# in build-fuzz/runs/TARGET/ with corpus/ and finds/ and the log.
set -euo pipefail

if [[ $# -lt 2 || ! $2 =~ ^[0-9]+$ || $2 -lt 1 ]]; then
  echo "usage: $0 TARGET MINUTES [libFuzzer arguments...]" >&2
  exit 2
fi
target=$1
minutes=$2
shift 2

root=$(cd "$(dirname "$0")/.." && pwd)
if [[ ! -f $root/fuzz/$target.cpp ]]; then
  echo "$0: no fuzz target $target (fuzz/$target.cpp)" >&2
  exit 2
fi
build=${AVUZ_FUZZ_BUILD:-$root/build-fuzz}

# The larger the inputs, the fewer runs: the GIF reader made ~110 runs/s on
# 180 KB inputs and ~600/s within 2 KB, and the optimizer plays every input
# several times.
case $target in
  fuzz_gif_reader) max_len=2048 ;;
  fuzz_optimizer) max_len=4096 ;;
  fuzz_lzw_decoder) max_len=4096 ;;
  # FFmpeg pads an AVI's header to about 6 KB
  fuzz_avi_reader) max_len=16384 ;;
  *) max_len=4096 ;;
esac

CC=${CC:-clang} CXX=${CXX:-clang++} cmake -S "$root" -B "$build" -DAVUZ_FUZZ=ON -DAVUZ_BUILD_TESTS=OFF \
  -DAVUZ_BUILD_APP=OFF >/dev/null
cmake --build "$build" -j2 --target "$target"

run=$build/runs/$target
rm -rf "$run"
mkdir -p "$run/corpus" "$run/finds"
cp "$root/fuzz/$target"/* "$run/corpus/"
log=$run/log

echo "fuzzing $target for $minutes min, -max_len=$max_len; log in $log"
set +e
"$build/fuzz/$target" -max_total_time=$((minutes * 60)) -max_len=$max_len -print_final_stats=1 \
  -artifact_prefix="$run/finds/" "$@" "$run/corpus" 2>&1 | tee "$log" |
  grep --line-buffered -E '^#[0-9]+.*(pulse|DONE)|ERROR|SUMMARY|artifact|^Done'
status=${PIPESTATUS[0]}
set -e

runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
mapfile -t finds < <(find "$run/finds" -type f | sort)
echo "$target: ${runs:-?} runs, ${rate:-?} runs/s, ${#finds[@]} finds, libFuzzer exit $status"
for f in "${finds[@]}"; do
  echo "  find: $f"
done
[[ ${#finds[@]} -eq 0 && $status -eq 0 ]]
