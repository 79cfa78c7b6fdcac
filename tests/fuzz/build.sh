#!/usr/bin/env bash
# Builds the libFuzzer target for the unzip library with clang, ASan and UBSan,
# in its own folder (default: <repo>/build-fuzz). Usage:
#   tests/fuzz/build.sh [build-folder]
#   <build-folder>/unzip_fuzzer -max_total_time=600 <corpus-copy> tests/fuzz/corpus
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
out=${1:-$repo/build-fuzz}
mkdir -p "$out/obj"
flags=(-std=c++20 -O1 -g -fno-omit-frame-pointer -fsanitize=fuzzer-no-link,address,undefined
       -fno-sanitize-recover=undefined -I"$repo" $(pkg-config --cflags libdeflate liblzma libzstd))
sources=("$repo"/zipcore/*.cpp "$repo"/zipcore/unzip/*.cpp "$repo"/platform/core/*.cpp)
# A header changed since the last build: rebuild everything.
newest_header=$(ls -t "$repo"/zipcore/*.h "$repo"/zipcore/unzip/*.h "$repo"/engine/*.h "$repo"/platform/core/*.h | head -1)
objects=()
for src in "${sources[@]}"; do
    obj="$out/obj/$(echo "${src#$repo/}" | tr / _).o"
    if [ ! -e "$obj" ] || [ "$src" -nt "$obj" ] || [ "$newest_header" -nt "$obj" ]; then
        clang++ "${flags[@]}" -c "$src" -o "$obj" &
    fi
    objects+=("$obj")
done
wait
clang++ "${flags[@]/fuzzer-no-link/fuzzer}" "$repo/tests/fuzz/UnzipFuzzer.cpp" "${objects[@]}" \
    $(pkg-config --libs libdeflate liblzma libzstd) -lbz2 -lz -lcrypto -o "$out/unzip_fuzzer"
echo "built $out/unzip_fuzzer"
