# SPDX-License-Identifier: MIT
# The settings pages: value tables, ToolBox, MPEG audio page and basic page.
qb_add_qtest(tst_value_tables SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_value_tables.cpp
             LIBS qb_pages)
qb_add_qtest(tst_mpeg_audio_page SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_mpeg_audio_page.cpp
             ${CMAKE_CURRENT_LIST_DIR}/page_test_support.h LIBS qb_pages)
