#!/usr/bin/env bash
# The wizard's contents list on archives of 100,000 and 1,000,000 tiny members
# against `unzip -l`.
#
#   bench/getzip/run.sh [BUILD_DIR]        (default: build)
#
# Drives the real window (offscreen) from Next on "GetZip" until "ZipContents"
# lists and paints every member, median of BENCH_REPS runs (default 5), taking
# turns with `unzip -l` of the same archive; prints the ratio ours / unzip -l,
# the longest time the window went without handling its events during the
# step, the time to sort the list by size and by date, the extraction of one
# member in a thousand against the engine's own calls for those members, and
# the program's peak memory. The archives are made once and kept.
set -euo pipefail
source "$(dirname "$(readlink -f "$0")")/../common/preamble.sh"
REPS=${BENCH_REPS:-5}
OUT=$ROOT/bench/out/getzip
mkdir -p "$OUT/corpus" "$OUT/extract"

cmake --build "$BUILD" --target getzip_bench >/dev/null
private_home "$OUT/home"
for MEMBERS in ${GETZIP_MEMBERS:-100000 1000000}; do
    if [ "$MEMBERS" = 100000 ]; then ARCHIVE=$OUT/corpus/tiny.zip; else ARCHIVE=$OUT/corpus/tiny-$MEMBERS.zip; fi
    if [ ! -f "$ARCHIVE" ]; then
        python3 - "$ARCHIVE" "$MEMBERS" <<'PY'
import sys, zipfile
path, count = sys.argv[1], int(sys.argv[2])
with zipfile.ZipFile(path + ".part", "w", zipfile.ZIP_DEFLATED) as z:
    for i in range(count):
        z.writestr("t/%04d/%07d.txt" % (i // 1000, i) if count > 100000 else "t/%03d/%06d.txt" % (i // 1000, i),
                   "member %d\n" % i)
PY
        mv "$ARCHIVE.part" "$ARCHIVE"
    fi
    QT_QPA_PLATFORM=offscreen "$BUILD/bin/getzip_bench" "$ARCHIVE" "$MEMBERS" "$OUT/extract" "$REPS"
done
