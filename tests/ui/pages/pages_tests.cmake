# SPDX-License-Identifier: MIT
# The settings pages: value tables, ToolBox, MPEG audio page and basic page.
qb_add_qtest(tst_value_tables SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_value_tables.cpp
             LIBS qb::ui_pages)
qb_add_qtest(tst_mpeg_audio_page SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_mpeg_audio_page.cpp
             ${CMAKE_CURRENT_LIST_DIR}/page_test_support.h LIBS qb::ui_pages)

# The arrow images come from the module's resources.
qb_add_qtest(tst_tool_box SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_tool_box.cpp
             ${CMAKE_CURRENT_LIST_DIR}/page_test_support.h ${PROJECT_SOURCE_DIR}/resources/dlg_mpa.qrc
             LIBS qb::ui_pages)
qb_add_qtest(tst_basic_page SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_basic_page.cpp
             ${CMAKE_CURRENT_LIST_DIR}/page_test_support.h LIBS qb::ui_pages)
