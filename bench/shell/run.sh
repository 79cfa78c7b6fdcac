#!/usr/bin/env bash
# The folder tree and list on folders of 10,000 entries against `ls -l`.
#
#   bench/shell/run.sh [BUILD_DIR]        (default: build)
#
# Expands a folder of 10,000 subfolders in the tree and fills the list from a
# folder of 10,000 files (median of BENCH_REPS runs, default 5), and times
# `ls -l` of the same folders; prints the ratios ours / ls -l.
set -euo pipefail
cd "$(dirname "$(readlink -f "$0")")/../.."
ROOT=$PWD
BUILD=${1:-build}
[[ $BUILD = /* ]] || BUILD=$ROOT/$BUILD
REPS=${BENCH_REPS:-5}
OUT=$ROOT/bench/out/shell
mkdir -p "$OUT"

cmake --build "$BUILD" --target shell_bench >/dev/null
# A private HOME, so that nothing of the user's is read or watched.
export HOME=$OUT/home XDG_CONFIG_HOME=$OUT/home/.config XDG_DATA_HOME=$OUT/home/.local/share
mkdir -p "$HOME"
QT_QPA_PLATFORM=offscreen "$BUILD/bin/shell_bench" "$OUT/corpus" "$REPS"
