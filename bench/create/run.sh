#!/usr/bin/env bash
# Creating an archive of 20,000 small files through the wizard against the
# engine's own time for the same files and level.
#
#   bench/create/run.sh [BUILD_DIR]        (default: build)
#
# Drives the real window (offscreen) from Next on "ZipName" to "Final", and
# calls the engine directly with the same item list and options, taking
# turns, median of BENCH_REPS runs (default 5); prints the median of the
# pairs' ratios wizard / engine (a pair runs back to back, under the same
# load) and the longest time the window went without handling its events.
set -euo pipefail
source "$(dirname "$(readlink -f "$0")")/../common/preamble.sh"
REPS=${BENCH_REPS:-5}
OUT=$ROOT/bench/out/create
FILES=20000
CORPUS=$OUT/corpus/small
mkdir -p "$OUT/corpus" "$OUT/zips"

cmake --build "$BUILD" --target create_bench >/dev/null
if [ ! -d "$CORPUS" ]; then
    python3 - "$CORPUS.part" "$FILES" <<'PY'
import os, random, sys
root, count = sys.argv[1], int(sys.argv[2])
rng = random.Random(7)
words = [w.strip() for w in open("/usr/share/dict/words")] if os.path.exists("/usr/share/dict/words") else \
        ["alpha", "beta", "gamma", "delta", "kappa", "sigma", "omega", "lambda", "theta", "zeta"]
for i in range(count):
    folder = os.path.join(root, "d%03d" % (i // 500))
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "f%05d.txt" % i), "w") as f:
        f.write(" ".join(rng.choice(words) for _ in range(rng.randint(20, 400))) + "\n")
PY
    mv "$CORPUS.part" "$CORPUS"
fi
private_home "$OUT/home"
QT_QPA_PLATFORM=offscreen "$BUILD/bin/create_bench" "$CORPUS" "$OUT/zips" "$FILES" "$REPS"
