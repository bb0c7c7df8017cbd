# SPDX-License-Identifier: MIT
# Shared build helpers: companion libraries and tests.

# qb_add_companion(<name> SOURCES <src>... EXPORTS <symbol>...)
# A dynamically loaded companion library: <name>.so in lib/, no "lib" prefix, only the named
# C symbols exported, run path $ORIGIN.
function(qb_add_companion name)
    cmake_parse_arguments(C "" "" "SOURCES;EXPORTS;LIBS" ${ARGN})
    add_library(${name} MODULE ${C_SOURCES})
    set(map ${CMAKE_CURRENT_BINARY_DIR}/${name}.map)
    set(globals "")
    foreach(sym ${C_EXPORTS})
        string(APPEND globals "${sym}; ")
    endforeach()
    file(WRITE ${map} "{ global: ${globals}local: *; };\n")
    set_target_properties(${name} PROPERTIES PREFIX "" BUILD_WITH_INSTALL_RPATH ON
                          INSTALL_RPATH "$ORIGIN" LINK_DEPENDS ${map})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/include)
    target_link_options(${name} PRIVATE "LINKER:--version-script=${map}" "LINKER:--no-undefined")
    if(C_LIBS)
        target_link_libraries(${name} PRIVATE ${C_LIBS})
    endif()
    install(TARGETS ${name} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
endfunction()

# qb_add_qtest(<name> SOURCES <src>... [LIBS <lib>...] [ENV <VAR=value>...] [TIMEOUT <s>])
# A QtTest executable in tests/, registered with CTest as qb_<name>. LIBS names the module's
# internal libraries it exercises (qb_store, qb_core, qb_pages, qb_dialog), so internal code is
# reached without exports. Tests run on the offscreen platform and find the companion libraries
# of the build through LD_LIBRARY_PATH unless ENV overrides it.
function(qb_add_qtest name)
    cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS;ENV;LABELS" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    set_target_properties(${name} PROPERTIES AUTOMOC ON AUTOUIC ON AUTORCC ON
                          RUNTIME_OUTPUT_DIRECTORY ${QB_TEST_OUTPUT_DIRECTORY})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/include
                               ${PROJECT_SOURCE_DIR}/tests/common)
    target_link_libraries(${name} PRIVATE Qt6::Test Qt6::Widgets ${T_LIBS})
    add_test(NAME qb_${name} COMMAND ${name})
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 300)
    endif()
    set(env QT_QPA_PLATFORM=offscreen QB_BUILD_DIR=${CMAKE_BINARY_DIR}
            QB_SOURCE_DIR=${PROJECT_SOURCE_DIR} LD_LIBRARY_PATH=${CMAKE_BINARY_DIR}/lib
            ${T_ENV})
    set_tests_properties(qb_${name} PROPERTIES ENVIRONMENT "${env}" TIMEOUT ${T_TIMEOUT}
                         LABELS "${T_LABELS}")
endfunction()
