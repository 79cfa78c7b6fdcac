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
source "$(dirname "$(readlink -f "$0")")/../common/preamble.sh"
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
private_home "$OUT/home"
QT_QPA_PLATFORM=offscreen "$BUILD/bin/getzip_bench" "$ARCHIVE" "$MEMBERS" "$REPS"
