#!/usr/bin/env bash
# Creation, update and delete of ZIP archives: libkvzip32.so against Info-ZIP
# zip -6, 7-Zip (-tzip -mx=5) and bsdtar, on the same data in one run.
#
#   bench/zip/run.sh [BUILD_DIR]        (default: build)
#
# Corpora (made once under bench/out/zip/corpus): many small files (headers
# and documentation), shared libraries (about 100 MB), one large file (300 MB
# of a tar stream of libraries) and 100 MB of random bytes. Each timing is the
# median of BENCH_REPS runs (default 3). Peak memory is the maximum resident
# set size. Figures are printed as ratios to zip -6: elapsed time, and CPU
# time (user + system) too, which stays meaningful on a busy machine.
# BENCH_PARTS="create changes aes" picks the parts (default create and changes).
#
# The aes part: AES-256 creation (encryptFlag 2) against 7z a -tzip
# -mem=AES256 at the same level (5) on the four corpora, and against our own
# plain creation on the large file. Each figure is the median of BENCH_REPS
# ratios of pairs run back to back, the two taking turns to go first.
set -euo pipefail
source "$(dirname "$(readlink -f "$0")")/../common/preamble.sh"
REPS=${BENCH_REPS:-3}
OUT=$ROOT/bench/out/zip
CORPUS=$OUT/corpus
WORK=$OUT/work
LIB=$BUILD/bin/libkvzip32.so
CLI=$OUT/kvzip_cli
mkdir -p "$CORPUS" "$WORK"

[ -f "$LIB" ] || cmake --build "$BUILD" --target kvzip32 >/dev/null
if [ ! -x "$CLI" ] || [ "$ROOT/bench/zip/kvzip_cli.cpp" -nt "$CLI" ]; then
    g++ -std=c++20 -O2 -I"$ROOT" "$ROOT/bench/zip/kvzip_cli.cpp" -o "$CLI" -ldl
fi

make_corpora() {
    if [ ! -d "$CORPUS/small" ]; then
        mkdir -p "$CORPUS/small"
        cp -rL /usr/include "$CORPUS/small/include" 2>/dev/null || true
        cp -rL /usr/share/doc "$CORPUS/small/doc" 2>/dev/null || true
        # keep small files only
        find "$CORPUS/small" -type f -size +64k -delete
    fi
    if [ ! -d "$CORPUS/bin" ]; then
        mkdir -p "$CORPUS/bin"
        local total=0
        for f in /usr/lib/x86_64-linux-gnu/*.so*; do
            [ -f "$f" ] || continue
            local s; s=$(stat -Lc %s "$f")
            (( total + s > 100000000 )) && continue
            cp -L "$f" "$CORPUS/bin/" && total=$((total + s))
        done
    fi
    if [ ! -f "$CORPUS/large/large.bin" ]; then
        mkdir -p "$CORPUS/large"
        (tar cf - -C /usr/lib x86_64-linux-gnu 2>/dev/null || true) | head -c 300000000 > "$CORPUS/large/large.bin"
    fi
    if [ ! -f "$CORPUS/random/random.bin" ]; then
        mkdir -p "$CORPUS/random"
        head -c 100000000 /dev/urandom > "$CORPUS/random/random.bin"
    fi
}

# measure ARCHIVE CMD...: prints "seconds peakKiB size cpuSeconds" (medians of REPS)
measure() {
    local archive=$1; shift
    local times=() mems=() cpus=() i
    for ((i = 0; i < REPS; i++)); do
        rm -f "$archive"
        sync
        local t
        /usr/bin/time -o "$OUT/time.txt" -f "%e %M %U %S" "$@" >/dev/null 2>&1 || true
        read -r e m u sy < <(tail -1 "$OUT/time.txt")
        times+=("$e"); mems+=("$m"); cpus+=("$(awk -v u="$u" -v s="$sy" 'BEGIN { print u + s }')")
    done
    local mid=$(( (REPS + 1) / 2 ))
    echo "$(printf '%s\n' "${times[@]}" | sort -g | sed -n "${mid}p")" \
         "$(printf '%s\n' "${mems[@]}" | sort -g | tail -1)" \
         "$(stat -c %s "$archive" 2>/dev/null || echo 0)" \
         "$(printf '%s\n' "${cpus[@]}" | sort -g | sed -n "${mid}p")"
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "n/a" }'; }

# pair_ratio ARCHIVE_A ARCHIVE_B -- CMD_A... -- CMD_B...: "secondsA secondsB ratio",
# medians over REPS pairs run back to back, A first in even pairs.
pair_ratio() {
    local a=$1 b=$2; shift 2
    [ "$1" = -- ] && shift
    local cmdA=() cmdB=()
    while [ "$1" != -- ]; do cmdA+=("$1"); shift; done
    shift
    cmdB=("$@")
    local ta=() tb=() rs=() i
    for ((i = 0; i < REPS; i++)); do
        local order=(A B) ea eb
        ((i % 2)) && order=(B A)
        for side in "${order[@]}"; do
            if [ "$side" = A ]; then
                rm -f "$a"; sync
                /usr/bin/time -o "$OUT/time.txt" -f "%e" "${cmdA[@]}" >/dev/null 2>&1 || true
                ea=$(tail -1 "$OUT/time.txt")
            else
                rm -f "$b"; sync
                /usr/bin/time -o "$OUT/time.txt" -f "%e" "${cmdB[@]}" >/dev/null 2>&1 || true
                eb=$(tail -1 "$OUT/time.txt")
            fi
        done
        ta+=("$ea"); tb+=("$eb"); rs+=("$(ratio "$ea" "$eb")")
    done
    local mid=$(( (REPS + 1) / 2 ))
    echo "$(printf '%s\n' "${ta[@]}" | sort -g | sed -n "${mid}p")" \
         "$(printf '%s\n' "${tb[@]}" | sort -g | sed -n "${mid}p")" \
         "$(printf '%s\n' "${rs[@]}" | sort -g | sed -n "${mid}p")"
}

PARTS=${BENCH_PARTS:-create changes}
if [[ " $PARTS " == *" create "* ]]; then
make_corpora
printf '%-8s %-8s %8s %8s %8s %8s %11s %8s %8s\n' corpus tool seconds vs_zip6 cpu_s vs_zip6 bytes size_vs peak_MiB
for corpus in small bin large random; do
    src=$CORPUS/$corpus
    declare -A T=() S=() M=() C=()
    read -r T[kvzip] M[kvzip] S[kvzip] C[kvzip] < <(measure "$WORK/kv.zip" "$CLI" "$LIB" add "$WORK/kv.zip" 6 "$src")
    # Every tool stores the same names: the path from the root, as kvzip does.
    rel=${src#/}
    read -r T[zip6] M[zip6] S[zip6] C[zip6] < <(cd / && measure "$WORK/z6.zip" zip -6 -qr "$WORK/z6.zip" "$rel")
    if command -v 7z >/dev/null; then
        read -r T[7z] M[7z] S[7z] C[7z] < <(cd / && measure "$WORK/7z.zip" 7z a -tzip -mx=5 "$WORK/7z.zip" "$rel")
    fi
    if command -v bsdtar >/dev/null; then
        read -r T[bsdtar] M[bsdtar] S[bsdtar] C[bsdtar] < <(cd / && measure "$WORK/bt.zip" bsdtar -a -cf "$WORK/bt.zip" "$rel")
    fi
    for tool in kvzip zip6 7z bsdtar; do
        [ -n "${T[$tool]:-}" ] || continue
        printf '%-8s %-8s %8s %8s %8s %8s %11s %8s %8s\n' "$corpus" "$tool" "${T[$tool]}" \
            "$(ratio "${T[$tool]}" "${T[zip6]}")" "${C[$tool]}" "$(ratio "${C[$tool]}" "${C[zip6]}")" \
            "${S[$tool]}" "$(ratio "${S[$tool]}" "${S[zip6]}")" "$(( ${M[$tool]} / 1024 ))"
    done
    unset T S M C
done
fi
if [[ " $PARTS " == *" aes "* ]] && command -v 7z >/dev/null; then
make_corpora
PW="bench pass"
printf '%-8s %-24s %9s %9s %7s %7s\n' corpus "AES-256, level 5" kvzip_s other_s ratio target
for corpus in small bin large random; do
    src=$CORPUS/$corpus
    rel=${src#/}
    target=1.00
    [ "$corpus" = large ] && target=0.60
    read -r ta tb r < <(cd / && pair_ratio "$WORK/kv-aes.zip" "$WORK/7z-aes.zip" \
        -- env KVZIP_ENCRYPT=2 KVZIP_PASSWORD="$PW" "$CLI" "$LIB" add "$WORK/kv-aes.zip" 5 "$src" \
        -- 7z a -tzip -mx=5 -mem=AES256 -p"$PW" "$WORK/7z-aes.zip" "$rel")
    printf '%-8s %-24s %9s %9s %7s %7s\n' "$corpus" "kvzip vs 7z" "$ta" "$tb" "$r" "$target"
done
read -r ta tb r < <(pair_ratio "$WORK/kv-aes.zip" "$WORK/kv-plain.zip" \
    -- env KVZIP_ENCRYPT=2 KVZIP_PASSWORD="$PW" "$CLI" "$LIB" add "$WORK/kv-aes.zip" 5 "$CORPUS/large" \
    -- "$CLI" "$LIB" add "$WORK/kv-plain.zip" 5 "$CORPUS/large")
printf '%-8s %-24s %9s %9s %7s %7s\n' large "kvzip AES vs plain" "$ta" "$tb" "$r" 1.15
fi
[[ " $PARTS " == *" changes "* ]] || exit 0

# Update and delete of one member in a 1 GiB archive (stored random data and
# a small text file), members named by their path from the root.
BIG=$OUT/big
if [ ! -f "$BIG/src/r9.bin" ]; then
    mkdir -p "$BIG/src"
    for i in $(seq 0 9); do head -c 107374182 /dev/urandom > "$BIG/src/r$i.bin"; done
fi
echo "small member" > "$BIG/src/note.txt"
REL=${BIG#/}/src
rm -f "$BIG/base.zip"
(cd / && zip -q -0 "$BIG/base.zip" "$REL/r0.bin" "$REL/r1.bin" "$REL/r2.bin" "$REL/r3.bin" "$REL/r4.bin" \
    "$REL/note.txt" "$REL/r5.bin" "$REL/r6.bin" "$REL/r7.bin" "$REL/r8.bin" "$REL/r9.bin")
sleep 1; echo "small member, changed" > "$BIG/src/note.txt"

# one_change CMD...: copies the base archive to $BIG/c.zip, then times CMD.
# Prints "seconds peakKiB secondsWithSync": the last also waits until the new
# archive is on the disk (kvzip flushes before its rename; zip leaves that to
# the kernel), which is the fair comparison of finished work.
one_change() {
    local times=() mems=() synced=() i e m
    for ((i = 0; i < REPS; i++)); do
        cp "$BIG/base.zip" "$BIG/c.zip"; sync
        /usr/bin/time -o "$OUT/time.txt" -f "%e %M" "$@" >/dev/null 2>&1 || true
        read -r e m < <(tail -1 "$OUT/time.txt")
        times+=("$e"); mems+=("$m")
        cp "$BIG/base.zip" "$BIG/c.zip"; sync
        /usr/bin/time -o "$OUT/time.txt" -f "%e" sh -c '"$@" && sync' sh "$@" >/dev/null 2>&1 || true
        synced+=("$(tail -1 "$OUT/time.txt")")
    done
    local mid=$(( (REPS + 1) / 2 ))
    echo "$(printf '%s\n' "${times[@]}" | sort -g | sed -n "${mid}p")" \
         "$(printf '%s\n' "${mems[@]}" | sort -g | tail -1)" \
         "$(printf '%s\n' "${synced[@]}" | sort -g | sed -n "${mid}p")"
}
read -r dz dzm dzs < <(cd / && one_change zip -q -d "$BIG/c.zip" "$REL/note.txt")
read -r dk dkm dks < <(one_change "$CLI" "$LIB" delete "$BIG/c.zip" 6 "$REL/note.txt")
read -r uz uzm uzs < <(cd / && one_change zip -q -u "$BIG/c.zip" "$REL/note.txt")
read -r uk ukm uks < <(one_change "$CLI" "$LIB" update "$BIG/c.zip" 6 "$REL/note.txt")
echo
printf '%-16s %8s %7s %11s %7s %9s\n' "1 GiB archive" seconds vs_zip "+sync s" vs_zip peak_MiB
printf '%-16s %8s %7s %11s %7s %9s\n' "delete: zip -d" "$dz" 1.00 "$dzs" 1.00 $((dzm / 1024))
printf '%-16s %8s %7s %11s %7s %9s\n' "delete: kvzip" "$dk" "$(ratio "$dk" "$dz")" "$dks" "$(ratio "$dks" "$dzs")" $((dkm / 1024))
printf '%-16s %8s %7s %11s %7s %9s\n' "update: zip -u" "$uz" 1.00 "$uzs" 1.00 $((uzm / 1024))
printf '%-16s %8s %7s %11s %7s %9s\n' "update: kvzip" "$uk" "$(ratio "$uk" "$uz")" "$uks" "$(ratio "$uks" "$uzs")" $((ukm / 1024))
