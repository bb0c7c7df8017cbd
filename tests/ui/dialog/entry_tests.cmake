# SPDX-License-Identifier: MIT
# The dialog entry: results, both hosting modes, repeated calls and the native X11 parent.
set(entry_dir ${CMAKE_CURRENT_LIST_DIR})

qb_add_qtest(tst_dialog_entry SOURCES ${entry_dir}/tst_dialog_entry.cpp LIBS qb::ui_dialog qb::ui_libs
             qb::ui_platform qb::module_api)

# The rest drive the module from a child process without an application object, over native
# X11 windows under a private X server (libxcb, xvfb-run): Linux's. On Windows the dialog over a
# native window is tried by a Win32 host (tests/windows/win32_host*).
if(WIN32)
    return()
endif()
# A host without an application object: drives the built module from a child process.
add_executable(dialog_entry_probe ${entry_dir}/dialog_entry_probe.cpp)
target_link_libraries(dialog_entry_probe PRIVATE qb::warnings)
set_target_properties(dialog_entry_probe PROPERTIES RUNTIME_OUTPUT_DIRECTORY
                      ${QB_TEST_OUTPUT_DIRECTORY})
target_include_directories(dialog_entry_probe PRIVATE ${PROJECT_SOURCE_DIR}/include
                           ${PROJECT_SOURCE_DIR}/tests/common)
target_link_libraries(dialog_entry_probe PRIVATE qb::host_module Qt6::Widgets Qt6::Test xcb
                      ${CMAKE_DL_LIBS})
add_dependencies(dialog_entry_probe qb_config_mpa qb_enc_mpa qb_mpegin gui_mpa_localize)

add_dependencies(tst_dialog_entry dialog_entry_probe)

# Own-application mode and the native parent window, each in child processes (the latter under
# a private X server; skipped without one).
qb_add_qtest(tst_dialog_entry_hosting SOURCES ${entry_dir}/tst_dialog_entry_hosting.cpp
             LIBS Qt6::Core)
add_dependencies(tst_dialog_entry_hosting dialog_entry_probe)

# The example Qt host (HostApplicationFlag with its own application object), driven by keys under
# a private X server; skipped without one.
if(TARGET mpa-qt-host)
    add_test(NAME qb_qt_host_smoke
             COMMAND ${entry_dir}/qt_host_smoke.sh $<TARGET_FILE:mpa-qt-host>
                     ${PROJECT_SOURCE_DIR}/examples/settings.cfg)
    set_tests_properties(qb_qt_host_smoke PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 180
                         ENVIRONMENT "QB_BUILD_DIR=${CMAKE_BINARY_DIR}")
endif()
