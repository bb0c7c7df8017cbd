# SPDX-License-Identifier: MIT
# mpa-config as users run it (in a build that has it: a Windows build may lack it).
if(TARGET mpa-config)
    qb_add_qtest(tst_mpa_config SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_mpa_config.cpp LIBS Qt6::Core)
    add_dependencies(tst_mpa_config mpa-config qb_config_mpa qb_mpegin qb_enc_mpa gui_mpa_localize)
endif()
