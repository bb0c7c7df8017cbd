# SPDX-License-Identifier: MIT
# The module through dlopen, as a host uses it.
qb_add_qtest(tst_entry_table SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_entry_table.cpp
             LIBS Qt6::Core ${CMAKE_DL_LIBS})
add_dependencies(tst_entry_table qb_config_mpa)

# Media paths reach a stand-in stream library, placed first in the search order under the first
# candidate's name.
set(import_double_dir ${CMAKE_BINARY_DIR}/tests/doubles/as_mfimport)
add_custom_command(OUTPUT ${import_double_dir}/qb_mfimport.so
    COMMAND ${CMAKE_COMMAND} -E make_directory ${import_double_dir}
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:mpegin_double> ${import_double_dir}/qb_mfimport.so
    DEPENDS mpegin_double)
add_custom_target(import_double_copy DEPENDS ${import_double_dir}/qb_mfimport.so)
qb_add_qtest(tst_load_save SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_load_save.cpp
             LIBS Qt6::Core ${CMAKE_DL_LIBS} ENV LD_LIBRARY_PATH=${import_double_dir})
add_dependencies(tst_load_save qb_config_mpa import_double_copy)

qb_add_qtest(tst_relative_load SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_relative_load.cpp
             LIBS Qt6::Core ${CMAKE_DL_LIBS})
add_dependencies(tst_relative_load qb_config_mpa)
