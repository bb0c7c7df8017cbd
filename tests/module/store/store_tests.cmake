# SPDX-License-Identifier: MIT
# The configuration file store: reader and writer, lookup and insertion, typed values, safe save.
set(store_test_support ${CMAKE_CURRENT_LIST_DIR}/config_test_support.h)
set(store_tests tst_config_file tst_config_lookup tst_config_value tst_config_save)
if(WIN32)
    # The safe save's test is about POSIX modes, owners, symbolic links and RLIMIT_FSIZE; the
    # replace on Windows is tests/files' (tst_files).
    list(REMOVE_ITEM store_tests tst_config_save)
endif()
foreach(test ${store_tests})
    qb_add_qtest(${test} SOURCES ${CMAKE_CURRENT_LIST_DIR}/${test}.cpp ${store_test_support}
                 LIBS qb::module_store)
    target_compile_definitions(${test} PRIVATE QB_CONFIG_FIXTURES="${CMAKE_CURRENT_LIST_DIR}/fixtures")
endforeach()

# Other programs' INI files from the installed packages, saved through mpa-config as a host would
# (Debian's packages: not in the Windows build).
if(NOT WIN32)
    qb_add_qtest(tst_config_real_files SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_config_real_files.cpp
                 LIBS Qt6::Core)
    add_dependencies(tst_config_real_files mpa-config qb_config_mpa)
endif()
