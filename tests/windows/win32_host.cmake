# SPDX-License-Identifier: MIT
# The dialog over a real HWND: win32_host.exe, in a folder of its own away from the module's, loads
# lib/qb_config_mpa.dll by its full path and shows the dialog over its own window on Qt's windows
# platform, which under wine needs an X server (win32_host.sh starts Xvfb). Qt's DLLs and plugins
# come from lib/ alone (no WINEPATH, no plugin path), as a host elsewhere on the disk gets them.
add_executable(win32_host ${CMAKE_CURRENT_LIST_DIR}/win32_host.cpp)
target_link_libraries(win32_host PRIVATE qb::warnings qb::headers user32 shell32)
set_target_properties(win32_host PROPERTIES RUNTIME_OUTPUT_DIRECTORY
                      ${QB_TEST_OUTPUT_DIRECTORY}/win32_host)
add_dependencies(win32_host qb_config_mpa qb_config_mpa_ui qb_enc_mpa qb_mpegin gui_mpa_localize)
add_test(NAME qb_wine_win32_host
         COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/win32_host.sh ${CMAKE_CROSSCOMPILING_EMULATOR}
                 $<TARGET_FILE:win32_host> ${CMAKE_BINARY_DIR}/lib/qb_config_mpa.dll
                 ${PROJECT_SOURCE_DIR}/examples/settings.cfg)
set_tests_properties(qb_wine_win32_host PROPERTIES TIMEOUT 300 LABELS wine SKIP_RETURN_CODE 77
                     ENVIRONMENT "WINEPREFIX=${QB_WINE_PREFIX};WINEDEBUG=-all"
                     FIXTURES_REQUIRED qb_wine_prefix RESOURCE_LOCK qb_wine_x11)
