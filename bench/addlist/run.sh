#!/usr/bin/env bash
# The Create job's "AddToZip" list taking every file of a folder of 200,000
# against `find` listing that folder.
#
#   bench/addlist/run.sh [BUILD_DIR]        (default: build)
#
# Drives the real window (offscreen): the files, picked as from the Add Files
# dialog, join the list until it is filled and painted; median of BENCH_REPS
# runs (default 5), taking turns with `find`; prints the median of the pairs'
# ratios ours / find and the longest time the window went without handling
# its events. The folder is made once and kept.
set -euo pipefail
source "$(dirname "$(readlink -f "$0")")/../common/preamble.sh"
REPS=${BENCH_REPS:-5}
OUT=$ROOT/bench/out/addlist
FILES=200000
CORPUS=$OUT/corpus/files
mkdir -p "$OUT/corpus"

cmake --build "$BUILD" --target addlist_bench >/dev/null
if [ ! -d "$CORPUS" ]; then
    python3 - "$CORPUS.part" "$FILES" <<'PY'
import os, sys
root, count = sys.argv[1], int(sys.argv[2])
for i in range(count):
    folder = os.path.join(root, "d%03d" % (i // 1000))
    if i % 1000 == 0:
        os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "f%06d.%s" % (i, ("txt", "jpg", "c", "html")[i % 4])), "w") as f:
        f.write("x" * (i % 97))
PY
    mv "$CORPUS.part" "$CORPUS"
fi
private_home "$OUT/home"
QT_QPA_PLATFORM=offscreen "$BUILD/bin/addlist_bench" "$CORPUS" "$FILES" "$REPS"
