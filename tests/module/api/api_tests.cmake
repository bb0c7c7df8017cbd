# SPDX-License-Identifier: MIT
# The module through dlopen, as a host uses it.
qb_add_qtest(tst_entry_table SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_entry_table.cpp
             LIBS Qt6::Core ${CMAKE_DL_LIBS})
add_dependencies(tst_entry_table qb_config_mpa)

# The two tests below need the dialog library (and the stream library's stand-in, built with the
# dialog's tests); a build without the dialog leaves them out.
if(NOT TARGET qb_config_mpa_ui)
    return()
endif()

qb_add_qtest(tst_relative_load SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_relative_load.cpp
             LIBS Qt6::Core ${CMAKE_DL_LIBS})
add_dependencies(tst_relative_load qb_config_mpa)

# It limits a file's size with setrlimit and plants Linux's library names: not in the Windows
# build.
if(WIN32)
    return()
endif()

# Media paths reach a stand-in stream library under the first candidate's name. Companions are
# taken from the module's own folder first, so the test loads a module from a folder of its own,
# a copy of lib/ where the stand-in lies beside the module as qb_mfimport.so.
set(import_double_dir ${CMAKE_BINARY_DIR}/tests/doubles/as_mfimport)
add_custom_command(OUTPUT ${import_double_dir}/lib/qb_mfimport.so
    COMMAND ${CMAKE_COMMAND} -E make_directory ${import_double_dir}/lib
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:qb_config_mpa> $<TARGET_FILE:qb_config_mpa_ui>
            ${import_double_dir}/lib
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:mpegin_double> ${import_double_dir}/lib/qb_mfimport.so
    DEPENDS mpegin_double qb_config_mpa qb_config_mpa_ui)
add_custom_target(import_double_copy DEPENDS ${import_double_dir}/lib/qb_mfimport.so)
qb_add_qtest(tst_load_save SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_load_save.cpp
             LIBS Qt6::Core ${CMAKE_DL_LIBS} ENV QB_BUILD_DIR=${QB_TEST_PATH_PREFIX}${import_double_dir})
add_dependencies(tst_load_save qb_config_mpa import_double_copy)
