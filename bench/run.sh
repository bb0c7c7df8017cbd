#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The benchmark command: builds the module, the companions, mpa-config and the benchmark
# programs (Release), makes the media files, and runs the benchmarks side by side with their
# peers (bench/bench.py; the encode benchmark: bench/bench_encode.py). The report goes to
# bench/results.md (--short: to the build folder) and to standard output; the encode report to
# bench/results-encode.md.
#   bench/run.sh [--short] [--no-build] [--build-dir DIR] [--out FILE] [--rounds N]
#                [--only import,store,dialog,encode,batch]
# The encode part runs in a full run, or with --only encode (also with --short); the batch part
# (bench/bench_batch.py, report bench/results-batch.md) likewise with --only batch.
# --short: small files only, three rounds, no Xvfb; well under a minute (the CI smoke test).
# Peers that are not installed (ffprobe, mediainfo, strace, Xvfb, libavformat) are skipped.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/.." && pwd)
build=$root/build-bench
short=""
nobuild=""
out=""
extra=()
only=""
while [ $# -gt 0 ]; do
    case "$1" in
    --short) short=--short ;;
    --no-build) nobuild=1 ;;
    --build-dir) build=$2; shift ;;
    --out) out=$2; shift ;;
    --rounds) extra+=(--rounds "$2"); shift ;;
    --only) only=$2; shift ;;
    *) echo "usage: bench/run.sh [--short] [--no-build] [--build-dir DIR] [--out FILE]" \
            "[--rounds N] [--only PARTS]" >&2; exit 2 ;;
    esac
    shift
done
build=$(mkdir -p "$build" && cd "$build" && pwd)

if [ -z "$nobuild" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQB_BUILD_BENCH=ON \
          -DBUILD_TESTING=OFF >/dev/null
    cmake --build "$build" --target qb_bench
fi
for f in bin/mpa-config lib/qb_config_mpa.so bench/qb_bench_import bench/qb_bench_store \
         bench/qb_bench_dialog; do
    [ -e "$build/$f" ] || { echo "bench: $build/$f is missing (build target qb_bench)" >&2; exit 1; }
done

media=$build/bench/media
parts=${only:-import,store,dialog,encode,batch}
if [[ ",$parts," == *,encode,* ]] && { [ -z "$short" ] || [ -n "$only" ]; }; then
    enc_out=$here/results-encode.md
    enc_extra=()
    [ -n "$short" ] && enc_out=$build/bench/results-encode-short.md
    [ -z "$short" ] && [ -z "$only" ] && enc_extra+=(--readme "$here/README.md")
    mkdir -p "$build/bench"
    # Debian's python3 with python3-numpy (the SNR and sample comparisons).
    /usr/bin/python3 "$here/bench_encode.py" --build "$build" --media "$media" --out "$enc_out" \
        $short "${enc_extra[@]}"
fi
if [[ ",$parts," == *,batch,* ]] && { [ -z "$short" ] || [ -n "$only" ]; }; then
    batch_out=$here/results-batch.md
    batch_extra=()
    [ -n "$short" ] && batch_out=$build/bench/results-batch-short.md &&
        batch_extra+=(--files 24 --rounds 3)
    mkdir -p "$build/bench"
    /usr/bin/python3 "$here/bench_batch.py" --build "$build" --media "$media" --out "$batch_out" \
        "${batch_extra[@]}"
fi
parts=$(echo ",$parts," | sed 's/,encode,/,/; s/,batch,/,/; s/^,//; s/,$//')
[ -z "$parts" ] && exit 0
[ -n "$only" ] && extra+=(--only "$parts")
"$here/make_media.sh" "$media" $short
disk=$build/bench
if [ -z "$out" ]; then
    if [ -n "$short" ]; then out=$build/bench/results-short.md; else out=$here/results.md; fi
fi
# A full run of every part also becomes the results section of bench/README.md.
if [ -z "$short" ] && [ "$out" = "$here/results.md" ] && [ ${#extra[@]} -eq 0 ]; then
    extra+=(--readme "$here/README.md")
fi
exec python3 "$here/bench.py" --build "$build" --media "$media" --disk "$disk" --out "$out" \
     $short "${extra[@]}"
