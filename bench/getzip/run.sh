#!/usr/bin/env bash
# The wizard's contents list on an archive of 100,000 tiny members against `unzip -l`.
#
#   bench/getzip/run.sh [BUILD_DIR]        (default: build)
#
# Drives the real window (offscreen) from Next on "GetZip" until "ZipContents"
# lists every member, median of BENCH_REPS runs (default 5), taking turns with
# `unzip -l` of the same archive; prints the ratio ours / unzip -l and the
# longest time the window went without handling its events during the step.
set -euo pipefail
cd "$(dirname "$(readlink -f "$0")")/../.."
ROOT=$PWD
BUILD=${1:-build}
[[ $BUILD = /* ]] || BUILD=$ROOT/$BUILD
REPS=${BENCH_REPS:-5}
OUT=$ROOT/bench/out/getzip
MEMBERS=100000
ARCHIVE=$OUT/corpus/tiny.zip
mkdir -p "$OUT/corpus"

cmake --build "$BUILD" --target getzip_bench >/dev/null
if [ ! -f "$ARCHIVE" ]; then
    python3 - "$ARCHIVE" "$MEMBERS" <<'PY'
import sys, zipfile
path, count = sys.argv[1], int(sys.argv[2])
with zipfile.ZipFile(path + ".part", "w", zipfile.ZIP_DEFLATED) as z:
    for i in range(count):
        z.writestr("t/%03d/%06d.txt" % (i // 1000, i), "member %d\n" % i)
PY
    mv "$ARCHIVE.part" "$ARCHIVE"
fi
# A private HOME, so that nothing of the user's is read or changed.
export HOME=$OUT/home XDG_CONFIG_HOME=$OUT/home/.config XDG_DATA_HOME=$OUT/home/.local/share \
       XDG_CACHE_HOME=$OUT/home/.cache TMPDIR=$OUT/home/tmp XDG_RUNTIME_DIR=$OUT/home/run
mkdir -p "$HOME" "$TMPDIR" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
QT_QPA_PLATFORM=offscreen "$BUILD/bin/getzip_bench" "$ARCHIVE" "$MEMBERS" "$REPS"
