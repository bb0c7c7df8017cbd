#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The product for 64-bit Windows, cross-built on Debian 12 from the cached third-party libraries
# and Qt (scripts/windows/deps.sh builds what the cache lacks, once per machine), into
# build-windows/ (BUILD_DIR_WINDOWS changes it): the module, the companion libraries,
# mpa-config.exe and the dialog library (QB_WINDOWS_DIALOG=OFF leaves it out). Then runs the Windows
# build's tests under wine (CTest starts each through the toolchain's
# CMAKE_CROSSCOMPILING_EMULATOR, in the build's own wine prefix) and leaves the ZIP
# qb_config_mpa-<version>-win64.zip in build/packages/ (BUILD_DIR/packages).
#   scripts/windows/build.sh
# Environment: QB_WINDOWS_CACHE (as deps.sh), BUILD_DIR, BUILD_DIR_WINDOWS, JOBS,
# QB_WINDOWS_TESTS=0 (build and package only), QB_WINDOWS_DIALOG=ON|OFF|auto (auto: ON when the
# cache's Qt has Widgets; ON by default).
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${BUILD_DIR_WINDOWS:-$here/build-windows}
packages=${BUILD_DIR:-$here/build}/packages
jobs=${JOBS:-$(nproc)}
tests=${QB_WINDOWS_TESTS:-1}
. "$here/scripts/windows/cache_folder.sh"
export QB_WINDOWS_CACHE=$cache

# The compilers, wine and the libraries: installed and built only where missing.
JOBS="$jobs" bash "$here/scripts/windows/deps.sh"

# A build folder configured against other prefixes (a rebuilt library, another cache) is
# configured afresh: CMake would keep what it found in the old ones.
prefixes=$(sed -n 's/^set(QB_WINDOWS_PREFIXES "\(.*\)" CACHE.*/\1/p' "$cache/windows-deps.cmake")
if [ -f "$build/CMakeCache.txt" ] &&
    ! grep -qxF "QB_WINDOWS_PREFIXES:STRING=$prefixes" "$build/CMakeCache.txt"; then
    echo "The cache's libraries changed: configuring $build afresh"
    rm -f "$build/CMakeCache.txt"
fi

dialog=${QB_WINDOWS_DIALOG:-ON}
if [ "$dialog" = auto ]; then
    dialog=OFF
    qt_widgets=$(sed -n 's/^set(QB_WINDOWS_QT_PLUGIN_PATH "\(.*\)\/plugins".*/\1/p' \
        "$cache/windows-deps.cmake")/lib/cmake/Qt6Widgets
    [ -d "$qt_widgets" ] && dialog=ON
fi
testing=ON
[ "$tests" = 0 ] && testing=OFF
cmake -S "$here" -B "$build" -G Ninja \
      -DCMAKE_TOOLCHAIN_FILE="$here/cmake/toolchains/mingw-w64-x86_64.cmake" \
      -C "$cache/windows-deps.cmake" -DQB_BUILD_DIALOG="$dialog" -DQB_WERROR=ON \
      -DBUILD_TESTING="$testing"
cmake --build "$build" -j "$jobs"

if [ "$tests" != 0 ]; then
    # Each test names its wine prefix (build-windows/wine-prefix, so that a developer's ~/.wine
    # is never touched), WINEPATH and Qt's variables itself (cmake/QbHelpers.cmake).
    ctest --test-dir "$build" --output-on-failure -j "$jobs"
fi

rm -rf "$build/cpack"
cpack --config "$build/CPackConfig.cmake" -B "$build/cpack"
mkdir -p "$packages"
rm -f "$packages"/qb_config_mpa-*-win64.zip
mv "$build/cpack"/qb_config_mpa-*-win64.zip "$packages/"
ls -l "$packages"/qb_config_mpa-*-win64.zip
