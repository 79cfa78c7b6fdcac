#!/usr/bin/env bash
# The folder tree and list on folders of 10,000 entries against `ls -l`.
#
#   bench/shell/run.sh [BUILD_DIR]        (default: build)
#
# Expands a folder of 10,000 subfolders in the tree and fills the list from a
# folder of 10,000 files (median of BENCH_REPS runs, default 5), and times
# `ls -l` of the same folders; prints the ratios ours / ls -l.
set -euo pipefail
source "$(dirname "$(readlink -f "$0")")/../common/preamble.sh"
REPS=${BENCH_REPS:-5}
OUT=$ROOT/bench/out/shell
mkdir -p "$OUT"

cmake --build "$BUILD" --target shell_bench >/dev/null
private_home "$OUT/home"
QT_QPA_PLATFORM=offscreen "$BUILD/bin/shell_bench" "$OUT/corpus" "$REPS"
