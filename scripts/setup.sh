#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# One command from a fresh Debian 12 machine to a running dialog or a full test run:
#   scripts/setup.sh run    install what is missing, build, open the dialog on the example file
#   scripts/setup.sh test   install what is missing, build, run every test, then the Windows
#                           stage (as windows below)
#   scripts/setup.sh package  install what is missing, build the Debian packages into
#                           build/packages/ (from a tree of their own, build/package-tree)
#   scripts/setup.sh windows-deps  install the cross compilers and wine, cross-build the
#                           third-party libraries and Qt for 64-bit Windows into a cache outside
#                           the build folder, and check them under wine (scripts/windows/deps.sh)
#   scripts/setup.sh windows  the same libraries (built where the cache lacks them), then the
#                           product cross-built into build-windows/, its tests run under wine,
#                           and the ZIP in build/packages/ (scripts/windows/build.sh)
# Options (environment): BUILD_DIR (default: build), JOBS (default: all cores), QB_SANITIZE=0
# (test: skip the second run of the suite under the sanitizers), QB_WINDOWS=0 (test: skip the
# Windows stage).
set -euo pipefail

mode=${1:-run}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD_DIR:-$here/build}
jobs=${JOBS:-$(nproc)}

# Packages to build and run the module and its host: the encoder library links libtwolame,
# mpa-config encode reads audio with libsndfile and resamples with libsoxr.
run_packages=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-base-dev-tools qt6-tools-dev
              qt6-tools-dev-tools qt6-l10n-tools libgl-dev libxcb1-dev qt6-qpa-plugins fonts-dejavu-core fonts-noto-cjk
              libxkbcommon-x11-0 xvfb xauth qt6-translations-l10n libtwolame-dev libsndfile1-dev
              libsoxr-dev)
# Packages that building the Debian packages adds: dpkg-shlibdeps and dpkg-buildflags, file
# (which CPack uses to find the binaries to strip and to run dpkg-shlibdeps on).
package_packages=(dpkg-dev file)
# Packages the tests add: media tools that make test files (sox makes the encode tests' input),
# the decoders the encoded streams are checked with (ffmpeg, madplay), the twolame command, an X
# server for the native-window tests, the tools that build and check the Debian packages, and the
# outside hosts: a window manager, GTK 3 and Qt 5 applications, clang for the header in every
# language mode, a Wayland compositor with Xwayland and Qt's Wayland platform; the packages
# whose INI files the settings store is tried on (PHP's ini files, Samba's smb.conf, systemd's
# .conf files, .desktop files of vim and ImageMagick, a configuration git writes); the locale
# sources that test_locales are generated from; the style checks (scripts/lint.sh); and what the
# fault tests use on a save: strace (injected read errors), acl and attr (setfacl, setfattr and
# their readers), and KConfig's kwriteconfig5 (libkf5config-bin), the store benchmark's peer.
test_packages=(ffmpeg twolame dvdauthor mjpegtools x11-utils xdotool imagemagick valgrind python3
               sox madplay "${package_packages[@]}" lintian make man-db bash-completion
               openbox libgtk-3-dev libglib2.0-dev qtbase5-dev clang weston qt6-wayland xwayland
               php8.2-common samba-common systemd vim-common imagemagick-6.q16 git locales
               clang-format clang-tidy strace acl attr libkf5config-bin python3-numpy mpg123)
# Packages the tests and benchmarks use where the archive has them, skipped where it does not:
# orchestral music that the encode benchmark measures quality on (bench/README.md).
optional_test_packages=(wesnoth-1.16-music)
# Locales the tests need generated: German writes numbers with a decimal comma, which the
# settings files must not pick up; under wine a program's user language is the locale of LANG,
# so the Windows build's dialog tests need both dialog languages'.
test_locales=(de_DE.UTF-8 ja_JP.UTF-8)

# Installs those of the given packages that are not installed yet. With --if-available first,
# a package the archive does not offer is skipped with a note instead of failing the install.
install_missing() {
    local only_available=0 p missing=()
    if [ "${1:-}" = --if-available ]; then
        only_available=1
        shift
    fi
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" && continue
        if [ $only_available = 1 ] && ! apt-cache policy "$p" 2>/dev/null | grep -q "Candidate: [^(]"; then
            echo "Not in the package archive, skipped: $p"
            continue
        fi
        missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo=sudo
    echo "Installing: ${missing[*]}"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends \
        "${missing[@]}"
}

# Generates each of the given locales ("de_DE.UTF-8") that the system does not have yet.
generate_missing_locales() {
    local sudo="" l
    [ "$(id -u)" -ne 0 ] && sudo=sudo
    for l in "$@"; do
        # locale -a spells the codeset in lower case without the dash: de_DE.utf8.
        locale -a 2>/dev/null | grep -qxF "${l%%.*}.utf8" && continue
        echo "Generating the locale $l"
        $sudo localedef -i "${l%%.*}" -f UTF-8 "$l"
    done
}

build_tree() {
    cmake -S "$here" -B "$build" -G Ninja "$@"
    cmake --build "$build" -j "$jobs"
}

case "$mode" in
run)
    install_missing "${run_packages[@]}"
    build_tree -DQB_WERROR=OFF
    # The shipped example file: OK writes the edited settings back into it, every other line of
    # it stays as it was (git diff shows what the dialog changed).
    example="$here/examples/settings.cfg"
    echo "Opening the dialog on $example"
    exec "$build/bin/mpa-config" dialog "$example"
    ;;
test)
    install_missing "${run_packages[@]}" "${test_packages[@]}"
    install_missing --if-available "${optional_test_packages[@]}"
    generate_missing_locales "${test_locales[@]}"
    # The test builds are CI's: a compiler warning fails them.
    build_tree -DQB_WERROR=ON
    ctest --test-dir "$build" --output-on-failure -j "$jobs"
    # Every source as .clang-format lays it out, and the checks of .clang-tidy over the build.
    BUILD_DIR="$build" JOBS="$jobs" bash "$here/scripts/lint.sh"
    # The same suite once more, built with AddressSanitizer, LeakSanitizer and
    # UndefinedBehaviorSanitizer (QB_SANITIZE=0 skips it for a quick run).
    if [ "${QB_SANITIZE:-1}" != 0 ]; then
        ASAN_BUILD_DIR="$build-asan" JOBS="$jobs" QB_WERROR=ON bash "$here/scripts/sanitize.sh"
    fi
    # The Windows build: the cross-built libraries and Qt from their cache (built where it lacks
    # them), the product cross-built into $build-windows, its tests under wine, the ZIP in
    # $build/packages (QB_WINDOWS=0 skips it on a developer's machine; CI runs it).
    if [ "${QB_WINDOWS:-1}" != 0 ]; then
        BUILD_DIR="$build" BUILD_DIR_WINDOWS="$build-windows" JOBS="$jobs" \
            bash "$here/scripts/windows/build.sh"
    fi
    ;;
package)
    install_missing "${run_packages[@]}" "${package_packages[@]}"
    tree="$build/package-tree"
    # Debian's build flags, with every hardening feature; CMake takes CFLAGS, CXXFLAGS and
    # LDFLAGS from the environment when it first configures a tree, CPPFLAGS not.
    eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"
    export CFLAGS="$CFLAGS $CPPFLAGS" CXXFLAGS="$CXXFLAGS $CPPFLAGS" LDFLAGS
    cmake -S "$here" -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQB_PACKAGE_LAYOUT=ON \
          -DQB_SANITIZE=OFF -DBUILD_TESTING=OFF -DQB_BUILD_BENCH=OFF -DQB_BUILD_FUZZ=OFF
    cmake --build "$tree" -j "$jobs"
    rm -rf "$tree/cpack"
    cpack --config "$tree/CPackConfig.cmake" -B "$tree/cpack"
    mkdir -p "$build/packages"
    rm -f "$build/packages"/*.deb
    mv "$tree/cpack"/*.deb "$build/packages/"
    ls -l "$build/packages"
    echo "Install them with: sudo apt-get install $build/packages/*.deb"
    ;;
windows-deps)
    # Installs its own packages (under the apt lock), builds only what its cache lacks.
    JOBS="$jobs" exec bash "$here/scripts/windows/deps.sh" --check
    ;;
windows)
    # Installs its own packages (under the apt lock), builds only what the cache lacks.
    BUILD_DIR="$build" JOBS="$jobs" exec bash "$here/scripts/windows/build.sh"
    ;;
*)
    echo "usage: scripts/setup.sh run|test|package|windows-deps|windows" >&2
    exit 2
    ;;
esac
