#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the libFuzzer targets with clang and runs each for a set time, all in parallel:
#   fuzz/run.sh SECONDS [TARGET...]        (targets: fuzz_store fuzz_mpegin; default both)
# Environment: FUZZ_BUILD_DIR (default build-fuzz beside the sources), FUZZ_JOBS (parallel
# libFuzzer jobs per target, default 1).
# Each target keeps a working corpus in <build>/fuzz/corpus/<target> (seeded from
# fuzz/seeds/<target>), writes crashes to <build>/fuzz/artifacts/<target>/ and its log to
# <build>/fuzz/<target>.log, and appends one line per run to fuzz/runs.log: date, target, jobs,
# wall seconds it ran (each job ran that long), executions, corpus size and "clean" or the
# artifact it left.
set -euo pipefail
seconds=${1:?usage: fuzz/run.sh SECONDS [TARGET...]}
shift || true
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/.." && pwd)
build=${FUZZ_BUILD_DIR:-$root/build-fuzz}
jobs=${FUZZ_JOBS:-1}
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(fuzz_store fuzz_mpegin)

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      -DQB_BUILD_FUZZ=ON -DQB_BUILD_BENCH=OFF -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" --target "${targets[@]}"

run_one() {
    local t=$1 seeds=$here/seeds/${1#fuzz_}
    local corpus=$build/fuzz/corpus/$t artifacts=$build/fuzz/artifacts/$t/
    local log=$build/fuzz/$t.log
    mkdir -p "$corpus" "$artifacts"
    local before
    before=$(ls "$artifacts" | wc -l)
    # Parallel jobs write fuzz-N.log into the current folder (run_one runs in a subshell).
    mkdir -p "$build/fuzz/$t.jobs"
    cd "$build/fuzz/$t.jobs"
    rm -f fuzz-*.log
    local status=0 par=() start
    start=$(date +%s)
    if [ "$jobs" -gt 1 ]; then par=(-jobs="$jobs" -workers="$jobs"); fi
    # -timeout: one input may take at most 10 s (bounded time is one of the properties).
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
        "$build/fuzz/$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -max_len=65536 "${par[@]}" -print_final_stats=1 \
        -artifact_prefix="$artifacts" "$corpus" "$seeds" >"$log" 2>&1 || status=$?
    local execs stats=("$log")
    shopt -s nullglob
    # With jobs, the parent's log repeats each job's final statistics: count the jobs' logs only.
    if [ "$jobs" -gt 1 ]; then stats=("$build/fuzz/$t.jobs"/fuzz-*.log); fi
    execs=$(awk '/stat::number_of_executed_units/ {s += $2} END {print s + 0}' "${stats[@]}")
    local verdict=clean
    if [ "$status" -ne 0 ] || [ "$(ls "$artifacts" | wc -l)" -ne "$before" ]; then
        verdict="FINDING: $(ls -t "$artifacts" | head -1) (exit $status)"
    fi
    printf '%s %s jobs=%s ran=%ss execs=%s corpus=%s %s\n' "$(date -u +%FT%TZ)" "$t" "$jobs" \
        "$(($(date +%s) - start))" "$execs" "$(ls "$corpus" | wc -l)" "$verdict" |
        tee -a "$here/runs.log"
    [ "$verdict" = clean ]
}

pids=()
for t in "${targets[@]}"; do
    run_one "$t" &
    pids+=($!)
done
rc=0
for p in "${pids[@]}"; do wait "$p" || rc=1; done
exit $rc
