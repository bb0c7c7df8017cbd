# SPDX-License-Identifier: MIT
# The platform layer: the user's language, the module's own folder, dynamic libraries, the
# display probe and the native window's guards. The dialog over a real native X11 window (its
# rectangle and the transient-for) is tested end to end in tests/ui/dialog
# (tst_dialog_entry_hosting) and with outside hosts in tests/hosts.
set(platform_dir ${CMAKE_CURRENT_LIST_DIR})

# A loadable library holding the platform layer's code, which the tests copy into folders of
# their choosing and load from there.
set(QB_PLATFORM_PROBE_DIR ${QB_TEST_OUTPUT_DIRECTORY}/platform_probe)
add_library(platform_probe_library MODULE ${platform_dir}/platform_probe_library.cpp)
target_link_libraries(platform_probe_library PRIVATE qb::warnings)
set_target_properties(platform_probe_library PROPERTIES PREFIX "" OUTPUT_NAME qb_platform_probe
                      LIBRARY_OUTPUT_DIRECTORY ${QB_PLATFORM_PROBE_DIR})
target_link_libraries(platform_probe_library PRIVATE qb::ui_platform qb::loader)

foreach(test tst_module_path tst_dynlib)
    qb_add_qtest(${test} SOURCES ${platform_dir}/${test}.cpp ${platform_dir}/platform_probe.h
                 LIBS qb::ui_platform qb::loader ENV QB_PLATFORM_PROBE=${QB_TEST_PATH_PREFIX}${QB_PLATFORM_PROBE_DIR}/qb_platform_probe${CMAKE_SHARED_MODULE_SUFFIX})
    add_dependencies(${test} platform_probe_library)
endforeach()


# The user's language from the locale's environment, and the X11 and Wayland display probe:
# Linux's (on Windows the language is the user's default language identifier, and no display
# server is asked).
if(WIN32)
    return()
endif()
# Prints the user's primary language number as this process's environment gives it (the
# toolkit reads it once per process, so each environment gets a process of its own).
add_executable(user_language_probe ${platform_dir}/user_language_probe.cpp)
target_link_libraries(user_language_probe PRIVATE qb::warnings)
set_target_properties(user_language_probe PROPERTIES RUNTIME_OUTPUT_DIRECTORY
                      ${QB_TEST_OUTPUT_DIRECTORY})
target_link_libraries(user_language_probe PRIVATE qb::ui_platform qb::loader Qt6::Core)

qb_add_qtest(tst_user_language SOURCES ${platform_dir}/tst_user_language.cpp LIBS Qt6::Core)
add_dependencies(tst_user_language user_language_probe)

qb_add_qtest(tst_display_probe SOURCES ${platform_dir}/tst_display_probe.cpp LIBS qb::ui_platform qb::loader)
