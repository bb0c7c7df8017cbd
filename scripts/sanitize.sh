#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The test suite under AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer:
#   scripts/sanitize.sh [ctest arguments...]
# configures build-asan (-DQB_SANITIZE=ON), builds everything and runs ctest there. Findings
# stop the test that made them (UBSan does not recover; ASan aborts). The only suppressions are
# in scripts/sanitizers/, each explained; they cover code inside Qt and the system libraries.
# Environment: ASAN_BUILD_DIR (default build-asan beside the sources), JOBS (default: all
# cores), QB_WERROR (ON: compiler warnings are errors; scripts/setup.sh test sets it).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${ASAN_BUILD_DIR:-$here/build-asan}
jobs=${JOBS:-$(nproc)}
supp=$here/scripts/sanitizers

cmake -S "$here" -B "$build" -G Ninja -DQB_SANITIZE=ON -DQB_BUILD_BENCH=OFF \
      -DQB_WERROR="${QB_WERROR:-OFF}" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$jobs"

# The module and the companions are dlopen()ed by the tests, and a dlclose()d library's frames
# cannot be symbolised in a leak report: fast_unwind_on_malloc=0 gives full stacks where the
# frame-pointer unwinder stops inside Qt or glib.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1:detect_stack_use_after_return=1:strict_init_order=1:check_initialization_order=1:detect_odr_violation=1:suppressions=$supp/asan.supp"
export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0:fast_unwind_on_malloc=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$supp/ubsan.supp"
# libgomp (which Qt's libb2 pulls in) allocates a block in its initializer and keeps it for
# good. A test host that unloads the module unloads Qt and libgomp with it, and LeakSanitizer
# then reports the block with no frames left to name in a suppression. Preloaded, libgomp
# stays mapped and the block stays reachable. (The preload comes before the ASan runtime in the
# library list, hence verify_asan_link_order=0.)
# (awk stops reading at the first match, so ldconfig may die of SIGPIPE: not a failure.)
gomp=$(ldconfig -p | awk '/libgomp\.so\.1 .*x86-64/ {print $NF; exit}' || true)
if [ -n "$gomp" ]; then
    export LD_PRELOAD="$gomp${LD_PRELOAD:+:$LD_PRELOAD}"
    ASAN_OPTIONS="$ASAN_OPTIONS:verify_asan_link_order=0"
fi
# ctest runs each test with the environment above; the tests' own environment (offscreen
# platform, library path) comes from their CTest properties.
# The end-to-end tests (label e2e) are left to the plain build: they drive a real X server by
# key presses with deadlines made for a normal build's speed, and the dialog code they reach is
# the same that the dialog's unit tests run here under the sanitizers.
ctest --test-dir "$build" --output-on-failure -j "$jobs" -LE e2e "$@"
