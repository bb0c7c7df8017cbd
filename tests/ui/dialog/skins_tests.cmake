# SPDX-License-Identifier: MIT
# The compiled-in resources: pictures, the two skins and how they style a dialog-like tree.
# The test compiles the resource file in itself and takes ToolBox from qb::ui_pages, so it needs
# nothing of the dialog beyond its resources.
qb_add_qtest(tst_skins SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_skins.cpp
             ${PROJECT_SOURCE_DIR}/resources/dlg_mpa.qrc LIBS qb::ui_pages)
