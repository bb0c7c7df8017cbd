# SPDX-License-Identifier: MIT
# Cross-building for 64-bit Windows with Debian's mingw-w64 (g++-mingw-w64-x86-64-posix: the
# "posix" thread model, so that std::thread and std::mutex work). Every executable and DLL links
# libgcc, libstdc++ and winpthread statically and so imports only Windows DLLs and the
# third-party DLLs it uses; programs built here run under wine (wine64), which CMake uses for
# try_run and for tests through CMAKE_CROSSCOMPILING_EMULATOR.
#
#   cmake -S . -B build-windows -G Ninja \
#         -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-w64-x86_64.cmake \
#         -C "$QB_WINDOWS_CACHE/windows-deps.cmake"
#
# The second file, written by scripts/windows/deps.sh, names the cross-built libraries and Qt
# (QB_WINDOWS_PREFIXES) and Qt's host tools. Each prefix in QB_WINDOWS_PREFIXES is searched
# for packages, libraries and headers, as the mingw-w64 root itself is; nothing is taken from
# the build machine's /usr.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(QB_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${QB_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QB_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${QB_MINGW_TRIPLET}-windres)
set(CMAKE_AR ${QB_MINGW_TRIPLET}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${QB_MINGW_TRIPLET}-ranlib CACHE FILEPATH "")

# -static makes the driver link its own runtime (libgcc, libstdc++, winpthread) from the
# archives. Libraries a project links by full path (imported targets, find_library results,
# pkg-config's IMPORTED_TARGET) stay DLL imports: the cross-built third-party libraries come as
# import libraries (.dll.a) only. The Windows system libraries of mingw-w64 are import
# libraries whatever their name, so -static changes nothing for them.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")

# wine runs what the build makes (try_run, tests, custom commands on the target's programs).
find_program(QB_WINE_PROGRAM NAMES wine wine64)
if(QB_WINE_PROGRAM)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${QB_WINE_PROGRAM})
endif()

# Search the target's files only, under the mingw-w64 root and the given prefixes; programs
# (moc, rcc, lrelease, pkg-config) come from the build machine.
set(QB_WINDOWS_PREFIXES "${QB_WINDOWS_PREFIXES}" CACHE STRING
    "Prefixes of libraries cross-built for Windows (scripts/windows/deps.sh)")
set(CMAKE_FIND_ROOT_PATH /usr/${QB_MINGW_TRIPLET} ${QB_WINDOWS_PREFIXES})
list(APPEND CMAKE_PREFIX_PATH ${QB_WINDOWS_PREFIXES})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# try_compile projects see the same prefixes.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QB_WINDOWS_PREFIXES)

# pkg-config: Debian's cross wrapper searches the mingw-w64 root, never the build machine's
# .pc files; FindPkgConfig adds each prefix's lib/pkgconfig (from CMAKE_PREFIX_PATH).
set(PKG_CONFIG_EXECUTABLE ${QB_MINGW_TRIPLET}-pkg-config CACHE FILEPATH "")
