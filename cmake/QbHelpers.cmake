# SPDX-License-Identifier: MIT
# Shared build helpers: companion libraries and tests.

# qb_add_companion(<name> SOURCES <src>... EXPORTS <symbol>...)
# A dynamically loaded companion library: <name>.so in lib/, no "lib" prefix, only the named
# C symbols exported, run path $ORIGIN.
# qb_export_only(<target> <symbol>...)
# Links <target> with a version script that exports the named C symbols and nothing else, and
# refuses undefined symbols. The script is written into the build tree from the names given, so
# a library's exports are named once, where the target is made.
function(qb_export_only target)
    # The names, for the check of what each library exports (cmake/WindowsPackage.cmake).
    list(JOIN ARGN "," exported)
    set_property(GLOBAL APPEND PROPERTY QB_EXPORTED_NAMES "${target}:${exported}")
    if(WIN32)
        # A DLL exports what a module-definition file names (and nothing else once one is given).
        set(def ${CMAKE_CURRENT_BINARY_DIR}/${target}.def)
        list(JOIN ARGN "\n    " names)
        file(WRITE ${def} "EXPORTS\n    ${names}\n")
        target_sources(${target} PRIVATE ${def})
        target_link_options(${target} PRIVATE "LINKER:--no-undefined")
        return()
    endif()
    set(map ${CMAKE_CURRENT_BINARY_DIR}/${target}.map)
    set(globals "")
    foreach(sym ${ARGN})
        string(APPEND globals "${sym}; ")
    endforeach()
    file(WRITE ${map} "{ global: ${globals}local: *; };\n")
    target_link_options(${target} PRIVATE "LINKER:--version-script=${map}" "LINKER:--no-undefined")
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${map})
endfunction()

# qb_header_define(<variable> <header> <macro>)
# Sets <variable> to the value of "#define <macro> <value>" in <header>: CMake takes a name that a
# header defines from the header itself instead of a copy.
function(qb_header_define variable header macro)
    file(STRINGS ${header} line REGEX "^#define ${macro} ")
    string(REGEX REPLACE "^#define ${macro} +([^ ]+).*$" "\\1" value "${line}")
    if(NOT value)
        message(FATAL_ERROR "${header} does not define ${macro}")
    endif()
    set(${variable} ${value} PARENT_SCOPE)
endfunction()

# qb_check_warnings(<folder>)
# Fails the configuration when a target that compiles C or C++ below <folder> does not link
# qb::warnings, so that no library, program or test is built without the warning flags.
function(qb_check_warnings folder)
    get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
        get_target_property(type ${target} TYPE)
        if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
            continue()
        endif()
        get_target_property(links ${target} LINK_LIBRARIES)
        if(NOT "qb::warnings" IN_LIST links)
            message(FATAL_ERROR "${target} (${folder}) does not link qb::warnings")
        endif()
    endforeach()
    get_property(subfolders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
    foreach(subfolder ${subfolders})
        qb_check_warnings(${subfolder})
    endforeach()
endfunction()

# qb_add_companion(<name> SOURCES <src>... EXPORTS <symbol>... [LIBS <lib>...])
# A dynamically loaded companion library: <name>.so in lib/, no "lib" prefix, only the named
# C symbols exported, run path $ORIGIN. It compiles against the public headers, the export glue
# (qb::abi) and the frame vocabulary (qb::mpa), never against the module's own code nor the
# contract between the module's two libraries.
function(qb_add_companion name)
    cmake_parse_arguments(C "" "" "SOURCES;EXPORTS;LIBS" ${ARGN})
    add_library(${name} MODULE ${C_SOURCES})
    add_library(qb::${name} ALIAS ${name})
    set_target_properties(${name} PROPERTIES PREFIX "" BUILD_WITH_INSTALL_RPATH ON
                          INSTALL_RPATH "$ORIGIN")
    qb_export_only(${name} ${C_EXPORTS})
    target_link_libraries(${name} PRIVATE qb::warnings qb::abi qb::mpa ${C_LIBS})
    install(TARGETS ${name} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
endfunction()

# How tests run. On Linux: the offscreen platform, the build's libraries through
# LD_LIBRARY_PATH. In a cross build for Windows every test whose command names a target runs
# under wine (CTest puts CMAKE_CROSSCOMPILING_EMULATOR before it) in a wine prefix of the
# build's own, QB_WINE_PREFIX, which the test qb_wine_prefix makes first (the fixture of the
# same name). wine passes Qt's variables to a Windows program only when they are spelt WINEQT_*;
# WINEPATH names the folders of the DLLs a test program imports: Qt's and the third-party
# libraries' in the cache of scripts/windows/deps.sh (QB_WINDOWS_DLL_DIRS), then the build's lib/
# and bin/. QB_BUILD_DIR and QB_SOURCE_DIR are given as Windows paths on wine's drive Z:, which
# is the build machine's root; QB_TEST_PATH_PREFIX is that drive ("" on Linux), for a test's
# own ENV paths.
#   QB_TEST_ENVIRONMENT  the ENVIRONMENT every test gets (a CMake list; a test adds its own)
#   QB_TEST_FIXTURES     the FIXTURES_REQUIRED of every test (qb_wine_prefix on Windows)
# A test added with add_test instead of qb_add_qtest sets both itself:
#   set_tests_properties(t PROPERTIES ENVIRONMENT "${QB_TEST_ENVIRONMENT}"
#                        FIXTURES_REQUIRED "${QB_TEST_FIXTURES}")
# Scripts that start wine themselves take ${CMAKE_CROSSCOMPILING_EMULATOR} as the program.
if(WIN32 AND CMAKE_CROSSCOMPILING)
    set(QB_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix CACHE PATH
        "The wine prefix the Windows build's tests run in")
    set(QB_TEST_PATH_PREFIX "Z:")
    set(qb_wine_dll_dirs ${QB_WINDOWS_DLL_DIRS} ${CMAKE_BINARY_DIR}/lib ${CMAKE_BINARY_DIR}/bin)
    string(REPLACE ";" "\\;" qb_wine_dll_dirs "${qb_wine_dll_dirs}")
    set(QB_TEST_ENVIRONMENT
        WINEPREFIX=${QB_WINE_PREFIX} WINEDEBUG=-all "WINEPATH=${qb_wine_dll_dirs}"
        WINEQT_QPA_PLATFORM=offscreen WINEQT_PLUGIN_PATH=Z:${QB_WINDOWS_QT_PLUGIN_PATH}
        WINEQT_FORCE_STDERR_LOGGING=1 WINEQT_QPA_FONTDIR=Z:/usr/share/fonts/truetype/dejavu
        QB_BUILD_DIR=Z:${CMAKE_BINARY_DIR} QB_SOURCE_DIR=Z:${PROJECT_SOURCE_DIR})
    set(QB_TEST_FIXTURES qb_wine_prefix)
else()
    set(QB_TEST_PATH_PREFIX "")
    set(QB_TEST_ENVIRONMENT QT_QPA_PLATFORM=offscreen QB_BUILD_DIR=${CMAKE_BINARY_DIR}
        QB_SOURCE_DIR=${PROJECT_SOURCE_DIR} LD_LIBRARY_PATH=${CMAKE_BINARY_DIR}/lib)
    set(QB_TEST_FIXTURES "")
endif()

# qb_add_qtest(<name> SOURCES <src>... [LIBS <lib>...] [ENV <VAR=value>...] [TIMEOUT <s>])
# A QtTest executable in tests/, registered with CTest as qb_<name>. LIBS names the module's
# layer libraries it exercises (qb::module_store, qb::ui_pages, ...), so internal code is reached
# without exports; it sees only the headers of the layers it links. Tests run on the offscreen
# platform with QB_TEST_ENVIRONMENT (above), which ENV extends or overrides; tests/common (its
# build_files.h names the build's files on each system) is on its include path.
function(qb_add_qtest name)
    cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS;ENV;LABELS" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    set_target_properties(${name} PROPERTIES AUTOMOC ON AUTOUIC ON AUTORCC ON
                          RUNTIME_OUTPUT_DIRECTORY ${QB_TEST_OUTPUT_DIRECTORY})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/common)
    target_link_libraries(${name} PRIVATE qb::warnings qb::abi qb::mpa qb::host_module Qt6::Test Qt6::Widgets
                          ${T_LIBS})
    add_test(NAME qb_${name} COMMAND ${name})
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 300)
    endif()
    # Quoted: WINEPATH's folders are one entry, their semicolons escaped.
    set(env "${QB_TEST_ENVIRONMENT}")
    list(APPEND env ${T_ENV})
    set_tests_properties(qb_${name} PROPERTIES ENVIRONMENT "${env}"
                         TIMEOUT ${T_TIMEOUT} LABELS "${T_LABELS}"
                         FIXTURES_REQUIRED "${QB_TEST_FIXTURES}")
endfunction()

# qb_target_sources(<variable> <target>)
# Sets <variable> to the absolute paths of <target>'s own sources, for a program that compiles
# them again with flags of its own (the fuzz targets and their replay).
function(qb_target_sources variable target)
    get_target_property(dir ${target} SOURCE_DIR)
    get_target_property(files ${target} SOURCES)
    set(paths "")
    foreach(file ${files})
        # The module-definition file that names a DLL's exports is the library's own.
        if(file MATCHES "\\.def$")
            continue()
        endif()
        cmake_path(ABSOLUTE_PATH file BASE_DIRECTORY ${dir})
        list(APPEND paths ${file})
    endforeach()
    set(${variable} ${paths} PARENT_SCOPE)
endfunction()
