# SPDX-License-Identifier: MIT
# The main dialog: construction, state exchange, presets, the check and its messages, files.

# A stand-in encoder library, built as qb_enc_mpa.so into a folder of its own that these tests put
# first on the library path, so that the binding picks it instead of the real one.
set(QB_FAKE_ENCODER_DIR ${QB_TEST_OUTPUT_DIRECTORY}/fake_encoder)
add_library(qb_test_fake_encoder MODULE ${CMAKE_CURRENT_LIST_DIR}/fake_encoder.cpp
            ${CMAKE_CURRENT_LIST_DIR}/fake_encoder.h)
set_target_properties(qb_test_fake_encoder PROPERTIES PREFIX "" OUTPUT_NAME qb_enc_mpa
                      LIBRARY_OUTPUT_DIRECTORY ${QB_FAKE_ENCODER_DIR})
target_include_directories(qb_test_fake_encoder PRIVATE ${PROJECT_SOURCE_DIR}/include)

foreach(test tst_dialog_main tst_dialog_messages tst_dialog_files tst_dialog_look)
    qb_add_qtest(${test}
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/${test}.cpp ${CMAKE_CURRENT_LIST_DIR}/dialog_test_support.h
        LIBS qb_dialog ${CMAKE_DL_LIBS}
        ENV LD_LIBRARY_PATH=${QB_FAKE_ENCODER_DIR}:${CMAKE_BINARY_DIR}/lib)
    target_include_directories(${test} PRIVATE ${CMAKE_CURRENT_LIST_DIR})
    add_dependencies(${test} qb_test_fake_encoder)
    if(TARGET qb_mpegin)
        add_dependencies(${test} qb_mpegin)
    endif()
endforeach()
