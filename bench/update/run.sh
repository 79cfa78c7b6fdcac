#!/usr/bin/env bash
# Updating a 1 GiB archive through the wizard (one member removed, one small
# file added) against Info-ZIP's `zip -d` followed by `zip` for the same two
# changes.
#
#   bench/update/run.sh [BUILD_DIR]        (default: build)
#
# The archive (2,048 members of 512 KiB of random bytes, deflated by Python's
# zipfile at level 1, so they stay their size) is made once. Each run works on
# a fresh full copy of it; the wizard and the peers take turns, BENCH_REPS
# pairs (default 3); prints the medians, each pair's ratio wizard / peers, the
# median of those ratios, the longest time the window went without handling
# its events, and peak memory.
set -euo pipefail
source "$(dirname "$(readlink -f "$0")")/../common/preamble.sh"
REPS=${BENCH_REPS:-3}
OUT=$ROOT/bench/out/update
MEMBERS=2048
ARCHIVE=$OUT/corpus/large.zip
NEWFILE=$OUT/corpus/new/added.txt
REMOVED=d16/m1024.bin  # a member from the middle of the archive
mkdir -p "$OUT/corpus/new" "$OUT/work"

cmake --build "$BUILD" --target update_bench >/dev/null
if [ ! -f "$ARCHIVE" ]; then
    python3 - "$ARCHIVE" "$MEMBERS" <<'PY'
import os, sys, zipfile
path, count = sys.argv[1], int(sys.argv[2])
with zipfile.ZipFile(path + ".part", "w", zipfile.ZIP_DEFLATED, compresslevel=1) as z:
    for i in range(count):
        z.writestr("d%02d/m%04d.bin" % (i // 64, i), os.urandom(512 * 1024))
PY
    mv "$ARCHIVE.part" "$ARCHIVE"
fi
if [ ! -f "$NEWFILE" ]; then
    python3 - "$NEWFILE" <<'PY'
import sys
with open(sys.argv[1], "w") as f:
    for i in range(400):
        f.write("line %d of the file added by the update\n" % i)
PY
fi
private_home "$OUT/home"
QT_QPA_PLATFORM=offscreen "$BUILD/bin/update_bench" "$ARCHIVE" "$MEMBERS" "$REMOVED" "$NEWFILE" "$OUT/work" "$REPS"
