#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The third-party libraries and the Qt that the module needs on 64-bit Windows, cross-built on
# Debian 12 from Debian's own source packages with mingw-w64:
#
#   scripts/windows/deps.sh           install what is missing, build what the cache lacks
#   scripts/windows/deps.sh --check   the same, then build two small programs against the cache
#                                     and run them under wine
#
# Each library is built once per machine into a cache outside any build folder,
# $QB_WINDOWS_CACHE/<source package>-<Debian version>/ (a prefix with bin/, lib/, include/),
# and stays there: a second run builds nothing. A prefix counts as built only when its stamp
# file (.qb-built, holding a digest of its recipe and the stamps of what it was built against)
# is there and matches, so an interrupted build starts over and a changed recipe rebuilds.
# The run ends by writing $QB_WINDOWS_CACHE/windows-deps.cmake (for cmake -C) and
# windows-deps.env (for the shell), which name the current prefixes.
#
# Environment: QB_WINDOWS_CACHE (default /var/cache/qb-windows as root, else
# ~/.cache/qb-windows), JOBS (default: all cores), QB_WINDOWS_KEEP_WORK=1 keeps the sources and
# build trees in $QB_WINDOWS_CACHE/.work after a build.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
toolchain=$here/cmake/toolchains/mingw-w64-x86_64.cmake
triplet=x86_64-w64-mingw32
jobs=${JOBS:-$(nproc)}
check=0
case "${1:-}" in
"") ;;
--check) check=1 ;;
*)
    echo "usage: scripts/windows/deps.sh [--check]" >&2
    exit 2
    ;;
esac

sudo=""
[ "$(id -u)" -ne 0 ] && sudo=sudo
. "$here/scripts/windows/cache_folder.sh"

# The cross compilers, wine to run what they make, CMake and Ninja, dpkg-source to unpack the
# source packages, and the build machine's Qt: its moc, rcc, uic and CMake files are the host
# tools of the cross-built Qt, its Linguist tools make the translations, and Qt's own
# translations (of the same version) go into the Windows ZIP. The check adds an X server (wine's
# windows need one) and a font for the offscreen platform.
packages=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-tools wine wine64
          cmake ninja-build make pkg-config dpkg-dev xz-utils perl qt6-base-dev
          qt6-base-dev-tools qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools
          qt6-translations-l10n
          xvfb xauth fonts-dejavu-core)

# apt-get and dpkg run under one lock shared with the other scripts of this machine.
apt_locked() {
    DEBIAN_FRONTEND=noninteractive $sudo flock /tmp/qb-apt.lock apt-get "$@"
}

install_missing() {
    local missing=() p
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" ||
            missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    apt_locked update -qq
    apt_locked install -y -qq --no-install-recommends "${missing[@]}"
}

# apt-get source needs a deb-src line for bookworm main; Debian configures none by default. One
# is added in a file of its own, so the machine's own sources stay as they are.
ensure_deb_src() {
    local f
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$f" ] && grep -Eq '^[[:space:]]*deb-src[[:space:]].*[[:space:]]bookworm[[:space:]].*main' "$f" &&
            return 0
    done
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] || continue
        # A deb822 stanza: Types with deb-src, Suites with bookworm, Components with main.
        awk 'BEGIN { RS = ""; found = 0 }
             /(^|\n)Types:[^\n]*deb-src/ && /(^|\n)Suites:[^\n]*bookworm([ \t\n]|$)/ &&
             /(^|\n)Components:[^\n]*main/ && !/(^|\n)Enabled:[ \t]*no/ { found = 1 }
             END { exit !found }' "$f" && return 0
    done
    echo "Adding the Debian 12 source packages to apt (/etc/apt/sources.list.d/qb-windows-deb-src.sources)"
    printf '%s\n' 'Types: deb-src' 'URIs: http://deb.debian.org/debian' 'Suites: bookworm' \
        'Components: main' 'Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg' |
        $sudo tee /etc/apt/sources.list.d/qb-windows-deb-src.sources >/dev/null
    apt_locked update -qq
}

# The newest version of a source package that apt knows.
source_version() {
    local best="" v
    for v in $(apt-cache showsrc --only-source "$1" 2>/dev/null | sed -n 's/^Version: //p'); do
        if [ -z "$best" ] || dpkg --compare-versions "$v" gt "$best"; then best=$v; fi
    done
    if [ -z "$best" ]; then
        echo "apt knows no source package $1 (is a deb-src line for bookworm main configured?)" >&2
        exit 1
    fi
    echo "$best"
}

# The prefix of a source package's build: <name>-<version>, an epoch's colon spelt as _.
prefix_of() { echo "$cache/$1-${2//:/_}"; }

is_built() { [ "$(cat "$(prefix_of "$1" "$2")/.qb-built" 2>/dev/null)" = "$3" ]; }

# Fetches and unpacks a source package (with Debian's patches applied) into a fresh work folder;
# sets src to the unpacked tree and work to the folder that holds it and the build tree.
unpack() {
    local name=$1 version=$2
    work=$cache/.work/$name-${version//:/_}
    rm -rf "$work"
    mkdir -p "$work/download"
    (cd "$work/download" && apt-get source -qq --download-only "$name=$version") \
        >"$work/fetch.log" 2>&1 || { cat "$work/fetch.log"; return 1; }
    dpkg-source --no-check -x "$work/download/${name}_${version#*:}.dsc" "$work/src" >"$work/unpack.log" 2>&1 ||
        { cat "$work/unpack.log"; return 1; }
    rm -rf "$work/download"
    src=$work/src
}

finish() { # name version stamp
    local prefix
    prefix=$(prefix_of "$1" "$2")
    # The source package's copyright file goes with the DLLs (the Windows ZIP ships it).
    mkdir -p "$prefix/share/doc/$1"
    cp "$src/debian/copyright" "$prefix/share/doc/$1/copyright"
    echo "$3" >"$prefix/.qb-built"
    [ "${QB_WINDOWS_KEEP_WORK:-0}" = 1 ] || rm -rf "$work"
    echo "Built $1 $2 into $prefix"
}

# Every prefix a build may find its dependencies in, for CMake (;-list) and pkg-config.
dep_prefixes=()
cmake_list() { local IFS=';'; echo "$*"; }
pc_path() {
    local p out=""
    for p in "$@"; do out=${out:+$out:}$p/lib/pkgconfig; done
    echo "$out"
}

# Configures, builds and installs a CMake project with the toolchain into a prefix; static
# archives of the third-party libraries are never made, so products link their DLLs.
cmake_build() { # prefix source-dir [cmake options...]
    local prefix=$1 dir=$2 start=$SECONDS configured built
    shift 2
    rm -rf "$prefix" "$work/build"
    PKG_CONFIG_PATH=$(pc_path "${dep_prefixes[@]}") \
        cmake -S "$dir" -B "$work/build" -G Ninja -Wno-dev \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=ON -DBUILD_TESTING=OFF \
        -DQB_WINDOWS_PREFIXES="$(cmake_list "${dep_prefixes[@]}")" "$@" >"$work/configure.log" 2>&1 ||
        { cat "$work/configure.log"; return 1; }
    configured=$SECONDS
    cmake --build "$work/build" -j "$jobs" >"$work/build.log" 2>&1 || { tail -50 "$work/build.log"; return 1; }
    built=$SECONDS
    cmake --install "$work/build" >"$work/install.log"
    echo "  configure $((configured - start)) s, build $((built - configured)) s, install $((SECONDS - built)) s"
}

# Recipes: build_<source package> <version>. A change to one (or to unpack, cmake_build or
# finish) rebuilds that library and whatever was built against it.

build_libogg() {
    unpack libogg "$1"
    # Its .def file names the DLL ogg.dll, while the build makes libogg.dll: without the LIBRARY
    # line the import library names the DLL that is made.
    sed -i '/^LIBRARY/d' "$src"/win32/ogg.def
    cmake_build "$(prefix_of libogg "$1")" "$src" -DINSTALL_DOCS=OFF
}

build_flac() {
    unpack flac "$1"
    # The library only (no command-line tools, C++ bindings, documentation or tests).
    # mingw-w64's libssp would be one more DLL for -fstack-protector.
    cmake_build "$(prefix_of flac "$1")" "$src" -DBUILD_CXXLIBS=OFF -DBUILD_PROGRAMS=OFF \
        -DBUILD_EXAMPLES=OFF -DBUILD_DOCS=OFF -DINSTALL_MANPAGES=OFF -DWITH_OGG=ON \
        -DWITH_STACK_PROTECTOR=OFF -DWITH_FORTIFY_SOURCE=OFF
}

build_libvorbis() {
    unpack libvorbis "$1"
    # Its .def files start with a LIBRARY line without a name, which GNU ld cannot parse.
    sed -i '/^LIBRARY[[:space:]]*$/d' "$src"/win32/*.def
    cmake_build "$(prefix_of libvorbis "$1")" "$src"
}

build_opus() {
    unpack opus "$1"
    # The release tarball lacks the file that only picks a default build type.
    [ -f "$src/opus_buildtype.cmake" ] || : >"$src/opus_buildtype.cmake"
    cmake_build "$(prefix_of opus "$1")" "$src" -DOPUS_STACK_PROTECTOR=OFF \
        -DOPUS_BUILD_PROGRAMS=OFF
}

build_libsndfile() {
    unpack libsndfile "$1"
    # FLAC, Ogg Vorbis and Opus from the prefixes above; no MPEG (libmpg123 and LAME are not
    # cross-built), no programs, examples or test programs.
    cmake_build "$(prefix_of libsndfile "$1")" "$src" -DENABLE_EXTERNAL_LIBS=ON \
        -DENABLE_MPEG=OFF -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_REGTEST=OFF \
        -DENABLE_CPACK=OFF -DINSTALL_MANPAGES=OFF -DENABLE_PACKAGE_CONFIG=ON
}

build_twolame() {
    local prefix
    prefix=$(prefix_of twolame "$1")
    unpack twolame "$1"
    # On Windows its sources take win32/configwin.h instead of the configure result; that file
    # says version "unknown" and replaces lrintf with a macro that rounds negative values
    # differently, so float input would encode to other bytes than on Linux.
    sed -i 's|^#ifdef _WIN32$|#if defined(_WIN32) \&\& !defined(HAVE_CONFIG_H)|' \
        "$src/libtwolame/common.h"
    grep -q 'HAVE_CONFIG_H' "$src/libtwolame/common.h"
    rm -rf "$prefix"
    mkdir -p "$work/build"
    # The library and its .pc file only: the command-line frontend would need libsndfile.
    (cd "$work/build" &&
        "$src/configure" --host=$triplet --prefix="$prefix" --enable-shared --disable-static \
            --disable-sndfile CC=$triplet-gcc-posix >"$work/configure.log" 2>&1 &&
        # libtool makes a DLL only when told that the library has no undefined symbols.
        make -j "$jobs" -C libtwolame LDFLAGS="-no-undefined -static-libgcc" >"$work/build.log" 2>&1 &&
        make -C libtwolame install >"$work/install.log" &&
        make install-pkgconfigDATA >>"$work/install.log") ||
        { tail -50 "$work"/*.log; return 1; }
}

build_libsoxr() {
    local prefix
    prefix=$(prefix_of libsoxr "$1")
    unpack libsoxr "$1"
    cmake_build "$prefix" "$src" -DWITH_OPENMP=OFF -DWITH_LSR_BINDINGS=OFF -DBUILD_TESTS=OFF \
        -DBUILD_EXAMPLES=OFF
    # libsoxr writes its soxr.pc on other systems only.
    mkdir -p "$prefix/lib/pkgconfig"
    cat >"$prefix/lib/pkgconfig/soxr.pc" <<EOF
prefix=$prefix
exec_prefix=\${prefix}
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: soxr
Description: High quality, one-dimensional sample-rate conversion library
Version: ${1%%-*}
Libs: -L\${libdir} -lsoxr
Cflags: -I\${includedir} -DSOXR_DLL
EOF
}

# Qt from Debian's qt6-base source, the version of the build machine's own Qt (whose tools it
# uses), with only what the module needs: Core, Gui, Widgets, Test, the windows and offscreen
# platform plugins and the windowsvista style. Its third-party libraries are the bundled
# copies, linked in. The build machine's Qt provides moc, rcc, uic and the rest of the tools, so
# no tool is built for Windows.
build_qt6_base() {
    local prefix
    prefix=$(prefix_of qt6-base "$1")
    unpack qt6-base "$1"
    # OpenGL has to stay (the windows platform plugin links Qt's OpenGL module), but nothing
    # here uses the OpenGL widgets; the minimal platform plugin is neither shipped nor tested.
    sed -i '/add_subdirectory(openglwidgets)/d' "$src/src/CMakeLists.txt"
    sed -i '/add_subdirectory(minimal)/d' "$src/src/plugins/platforms/CMakeLists.txt"
    local options=(
        -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR="/usr/lib/$multiarch/cmake"
        -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF
        # Modules the module does not use.
        -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF -DFEATURE_printsupport=OFF
        -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF
        # Widgets and text formats the dialog and its tests never show.
        -DFEATURE_graphicsview=OFF -DFEATURE_mdiarea=OFF -DFEATURE_calendarwidget=OFF
        -DFEATURE_lcdnumber=OFF -DFEATURE_dial=OFF -DFEATURE_wizard=OFF
        -DFEATURE_fontcombobox=OFF -DFEATURE_keysequenceedit=OFF -DFEATURE_undoview=OFF
        -DFEATURE_textmarkdownreader=OFF -DFEATURE_textmarkdownwriter=OFF -DFEATURE_vulkan=OFF
        # The bundled copies, not the build machine's (Linux) libraries.
        -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_harfbuzz=OFF
        -DFEATURE_system_freetype=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF
        -DFEATURE_system_doubleconversion=OFF -DFEATURE_zstd=OFF
        # Images: the module's art is PNG only.
        -DFEATURE_jpeg=OFF -DFEATURE_gif=OFF -DFEATURE_ico=OFF
        # The Direct2D platform plugin is a second windows plugin. Without it this Qt leaves the
        # DirectWrite 3 font database out of Gui, which the windows plugin then must not use
        # (it is chosen only with -platform windows:fontengine=directwrite; GDI is the default).
        -DFEATURE_direct2d=OFF -DFEATURE_directwrite3=OFF
        # Debian's +dfsg tarball drops src/3rdparty/wintab, which tablet support includes.
        -DFEATURE_tabletevent=OFF
        # The windows platform plugin of this Qt does not compile without OpenGL.
        -DFEATURE_opengl=ON -DINPUT_opengl=desktop
    )
    cmake_build "$prefix" "$src" "${options[@]}"
}

# What a prefix's stamp holds: a digest of the recipe (the build function's own text and the
# helpers every build goes through) and the stamps of the prefixes it was built against, so
# that a library is rebuilt when its recipe or one of its dependencies changes. The version is
# in the prefix's name.
recipe_digest() { # name
    { declare -f "build_${1//-/_}" unpack cmake_build finish; } | sha256sum | cut -c1-16
}

stamp_of() { # name
    local stamp p
    stamp="recipe $(recipe_digest "$1")"
    for p in "${dep_prefixes[@]}"; do
        stamp+=" ${p##*/}($(head -1 "$p/.qb-built"))"
    done
    echo "$stamp"
}

# Builds a source package unless its prefix holds a build of the current recipe against the
# current dependencies.
need() { # name version
    local stamp
    stamp=$(stamp_of "$1")
    if is_built "$1" "$2" "$stamp"; then
        echo "Up to date: $1 $2"
    else
        echo "Building $1 $2 ($jobs jobs)"
        local start=$SECONDS
        "build_${1//-/_}" "$2"
        finish "$1" "$2" "$stamp"
        echo "  $1 took $((SECONDS - start)) s"
    fi
}

write_environment() { # prefixes...
    local bins="" p
    for p in "$@"; do bins=${bins:+$bins;}$p/bin; done
    cat >"$cache/windows-deps.cmake.tmp" <<EOF
# Written by scripts/windows/deps.sh: the libraries cross-built for Windows, for
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-w64-x86_64.cmake -C $cache/windows-deps.cmake
set(QB_WINDOWS_PREFIXES "$(cmake_list "$@")" CACHE STRING "")
# Qt's host tools (moc, rcc, uic, lrelease) are the build machine's.
set(QT_HOST_PATH "/usr" CACHE PATH "")
set(QT_HOST_PATH_CMAKE_DIR "/usr/lib/$multiarch/cmake" CACHE PATH "")
set(Qt6LinguistTools_DIR "/usr/lib/$multiarch/cmake/Qt6LinguistTools" CACHE PATH "")
# The cross-built Qt has no zstd, which the host rcc compresses with by default.
set(CMAKE_AUTORCC_OPTIONS "--no-zstd" CACHE STRING "")
# Folders of the DLLs, for WINEPATH when running the programs under wine.
set(QB_WINDOWS_DLL_DIRS "$bins" CACHE STRING "")
set(QB_WINDOWS_QT_PLUGIN_PATH "$qt_prefix/plugins" CACHE PATH "")
EOF
    mv "$cache/windows-deps.cmake.tmp" "$cache/windows-deps.cmake"
    cat >"$cache/windows-deps.env.tmp" <<EOF
# Written by scripts/windows/deps.sh: source this to run cross-built programs under wine, which
# passes QT_* variables to Windows programs only when spelt WINEQT_*.
export WINEPATH="$bins"
export WINEQT_PLUGIN_PATH="$qt_prefix/plugins"
export PKG_CONFIG_PATH="$(pc_path "$@")"
EOF
    mv "$cache/windows-deps.env.tmp" "$cache/windows-deps.env"
}

# Builds the smoke programs against the cache and runs them under wine.
run_check() {
    local dir=$cache/.work/check
    rm -rf "$dir"
    mkdir -p "$dir"
    echo "Checking: two programs built against $cache, run under wine"
    cmake -S "$here/scripts/windows/check" -B "$dir" -G Ninja -Wno-dev \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -C "$cache/windows-deps.cmake" >"$dir.log" 2>&1 ||
        { cat "$dir.log"; return 1; }
    cmake --build "$dir" -j "$jobs" >>"$dir.log" 2>&1 || { cat "$dir.log"; return 1; }
    ctest --test-dir "$dir" --output-on-failure
    rm -rf "$dir" "$dir.log"
    rmdir "$cache/.work" 2>/dev/null || true
}

install_missing "${packages[@]}"
ensure_deb_src
# The build machine's multiarch folder, where its Qt keeps the CMake files of the host tools.
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
mkdir -p "$cache"
# One run at a time per cache: a second waits for the first and then finds everything built.
exec 9>"$cache/.lock"
flock 9

qt_version=$(dpkg-query -W -f='${source:Version}' qt6-base-dev-tools)
declare -A version
for name in libogg flac libvorbis opus libsndfile twolame libsoxr; do
    version[$name]=$(source_version "$name")
done
version[qt6-base]=$qt_version

prefix() { prefix_of "$1" "${version[$1]}"; }
total=$SECONDS
dep_prefixes=()
need libogg "${version[libogg]}"
dep_prefixes=("$(prefix libogg)")
need flac "${version[flac]}"
need libvorbis "${version[libvorbis]}"
dep_prefixes=()
need opus "${version[opus]}"
dep_prefixes=("$(prefix libogg)" "$(prefix flac)" "$(prefix libvorbis)" "$(prefix opus)")
need libsndfile "${version[libsndfile]}"
dep_prefixes=()
need twolame "${version[twolame]}"
need libsoxr "${version[libsoxr]}"
need qt6-base "${version[qt6-base]}"
echo "All built in $((SECONDS - total)) s"
rmdir "$cache/.work" 2>/dev/null || true

all=()
for name in libogg flac libvorbis opus libsndfile twolame libsoxr qt6-base; do
    all+=("$(prefix "$name")")
done
qt_prefix=$(prefix qt6-base)
write_environment "${all[@]}"
echo "Cache: $cache ($(du -sh --exclude=.work "$cache" | cut -f1)); CMake: -C $cache/windows-deps.cmake"

[ $check = 1 ] && run_check
exit 0
