#!/usr/bin/env bash
# The benchmark command: times the engine against other ZIP tools on the same
# data in one run. Builds what it needs, then runs every part of bench/ that
# has a run.sh or run.py (bench/unzip, bench/zip, bench/shell, ...), each
# building its own corpus under bench/out/<part>.
#
#   bench/run.sh [BUILD_DIR] [PART...]     (default build folder: build)
#
# BENCH_REPS sets how many times each command runs (each part has its own default); medians are
# reported, as ratios against the peers, with peak memory.
set -euo pipefail
cd "$(dirname "$(readlink -f "$0")")/.."
ROOT=$PWD
BUILD=${1:-build}
shift || true
[[ $BUILD = /* ]] || BUILD=$ROOT/$BUILD
if [ ! -f "$BUILD/build.ninja" ] && [ ! -f "$BUILD/Makefile" ]; then
    cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
status=0
for dir in "$ROOT"/bench/*/; do
    part=$(basename "$dir")
    [ "$part" = out ] && continue
    if [ $# -gt 0 ] && [[ " $* " != *" $part "* ]]; then
        continue
    fi
    if [ -x "$dir/run.sh" ]; then
        echo "=== bench/$part ==="
        "$dir/run.sh" "$BUILD" || status=1
    elif [ -f "$dir/run.py" ]; then
        echo "=== bench/$part ==="
        python3 "$dir/run.py" "$BUILD" || status=1
    fi
done
exit $status
