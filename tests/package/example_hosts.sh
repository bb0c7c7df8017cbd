#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The two example hosts, built and run against an installed SDK alone:
#   example_hosts.sh SOURCE_DIR PREFIX ARCHLIB MODULE_DIR VERSION MEDIA_FILE
# PREFIX is the installation prefix (an unpacked package tree's usr/ or a cmake --install
# prefix), ARCHLIB its library folder holding pkgconfig/ and cmake/, MODULE_DIR the folder the
# module must be loaded from. The C host is built through pkg-config (seeing ARCHLIB/pkgconfig
# only), the CMake host through find_package (seeing PREFIX only), both with a bare environment.
set -euo pipefail

src=$1
prefix=$2
archlib=$3
moduledir=$(realpath "$4")
version=$5
media=$6

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
step() { echo "-- $*"; }

for tool in pkg-config cmake ninja make cc; do
    command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup.sh test installs it)"
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bare=(env -i PATH=/usr/bin:/bin HOME="$work" LANG=C.UTF-8)

step "C host through pkg-config"
pc=("${bare[@]}" PKG_CONFIG_LIBDIR="$archlib/pkgconfig")
[ "$(realpath "$("${pc[@]}" pkg-config --variable=moduledir qb-config-mpa)")" = "$moduledir" ] ||
    fail "pkg-config's moduledir is not the module folder"
[ "$("${pc[@]}" pkg-config --modversion qb-config-mpa)" = "$version" ] || fail "pkg-config version"
mkdir "$work/c_host"
"${pc[@]}" make -s -C "$work/c_host" -f "$src/examples/c_host/Makefile" CFLAGS="-O2 -Wall -Werror"
out=$("${bare[@]}" "$work/c_host/mpa-c-host")
echo "$out"
grep -qx "4: $version" <<<"$out" || fail "the C host did not get the module's version"
loaded=$(sed -n 's/^module: //p' <<<"$out")
[ "$(realpath "$loaded")" = "$moduledir/qb_config_mpa.so" ] || fail "the C host loaded '$loaded'"

step "CMake host through find_package"
# No system prefix is searched (an installed copy must not stand in for the SDK under test), hence
# the build program and the compiler by name.
"${bare[@]}" cmake -S "$src/examples/cmake_host" -B "$work/cmake_host" -G Ninja \
    -DCMAKE_MAKE_PROGRAM="$(command -v ninja)" -DCMAKE_C_COMPILER="$(command -v cc)" \
    -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_USE_CMAKE_SYSTEM_PATH=OFF \
    -DCMAKE_FIND_USE_SYSTEM_ENVIRONMENT_PATH=OFF -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF \
    -DCMAKE_C_FLAGS="-Wall -Werror" >"$work/cmake_host.log" ||
    { cat "$work/cmake_host.log"; fail "the CMake host does not configure"; }
grep -q "^QbConfigMpa_DIR:PATH=$archlib/cmake/QbConfigMpa$" \
    "$work/cmake_host/CMakeCache.txt" || fail "find_package did not take the package under $prefix"
"${bare[@]}" cmake --build "$work/cmake_host" >/dev/null
out=$("${bare[@]}" "$work/cmake_host/mpa-cmake-host" "$media")
echo "$out"
grep -qx "version: $version" <<<"$out" || fail "the CMake host did not get the version"
grep -qx "audio_layer: 2" <<<"$out" || fail "the CMake host did not import the media file"
loaded=$(sed -n 's/^module: //p' <<<"$out")
[ "$(realpath "$loaded")" = "$moduledir/qb_config_mpa.so" ] ||
    fail "the CMake host loaded '$loaded'"

echo "OK: both example hosts"
