#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The product for 64-bit Windows, cross-built on Debian 12 from the cached third-party libraries
# (scripts/windows/deps.sh builds what the cache lacks, once per machine), into build-windows/
# (BUILD_DIR_WINDOWS changes it): the module, the companion libraries and mpa-config.exe, without
# the dialog library so far (QB_BUILD_DIALOG=OFF). Then runs under wine what the tree registers
# as tests (CTest starts each through the toolchain's CMAKE_CROSSCOMPILING_EMULATOR).
#   scripts/windows/build.sh
# Environment: QB_WINDOWS_CACHE (as deps.sh), BUILD_DIR_WINDOWS, JOBS, QB_WINDOWS_TESTS=0 (build
# only).
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${BUILD_DIR_WINDOWS:-$here/build-windows}
jobs=${JOBS:-$(nproc)}
. "$here/scripts/windows/cache_folder.sh"
export QB_WINDOWS_CACHE=$cache

# The compilers, wine and the libraries: installed and built only where missing.
JOBS="$jobs" bash "$here/scripts/windows/deps.sh"

cmake -S "$here" -B "$build" -G Ninja \
      -DCMAKE_TOOLCHAIN_FILE="$here/cmake/toolchains/mingw-w64-x86_64.cmake" \
      -C "$cache/windows-deps.cmake" -DQB_BUILD_DIALOG=OFF -DQB_WERROR=ON
cmake --build "$build" -j "$jobs"

if [ "${QB_WINDOWS_TESTS:-1}" != 0 ] && [ -f "$build/CTestTestfile.cmake" ]; then
    # A wine prefix of the build's own, so that a developer's ~/.wine is never touched; the
    # third-party DLLs come from the cache (WINEPATH).
    # shellcheck disable=SC1091
    . "$cache/windows-deps.env"
    export WINEPREFIX=${WINEPREFIX:-$build/wine-prefix} WINEDEBUG=${WINEDEBUG:--all}
    ctest --test-dir "$build" --output-on-failure -j "$jobs"
fi
ls -l "$build/bin" "$build/lib"
