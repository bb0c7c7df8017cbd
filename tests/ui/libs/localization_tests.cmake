# SPDX-License-Identifier: MIT
# Localization: the language, the translation's folder, the localization library beside it, and
# the library's message texts.
set(l10n_dir ${CMAKE_CURRENT_LIST_DIR})

add_executable(localization_probe ${l10n_dir}/localization_probe.cpp)
target_link_libraries(localization_probe PRIVATE qb::warnings)
set_target_properties(localization_probe PROPERTIES RUNTIME_OUTPUT_DIRECTORY
                      ${QB_TEST_OUTPUT_DIRECTORY})
target_link_libraries(localization_probe PRIVATE qb::ui_libs qb::ui_platform Qt6::Core)

# A stand-in gui_mpa_localize.so with known answers, in a folder of its own.
add_library(localize_double MODULE ${l10n_dir}/localize_double.cpp)
target_link_libraries(localize_double PRIVATE qb::warnings)
set_target_properties(localize_double PROPERTIES PREFIX "" OUTPUT_NAME gui_mpa_localize
                      LIBRARY_OUTPUT_DIRECTORY ${QB_TEST_OUTPUT_DIRECTORY}/localize_double)
target_link_libraries(localize_double PRIVATE qb::abi)

qb_add_qtest(tst_localization SOURCES ${l10n_dir}/tst_localization.cpp LIBS qb::ui_libs qb::ui_platform)
add_dependencies(tst_localization localization_probe localize_double gui_mpa_localize
                 qb_translations)

qb_add_qtest(tst_localize_library SOURCES ${l10n_dir}/tst_localize_library.cpp
             LIBS Qt6::Core qb::enc_messages)
add_dependencies(tst_localize_library gui_mpa_localize)
