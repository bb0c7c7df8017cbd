# SPDX-License-Identifier: MIT
# The main dialog, one test per unit: construction, state exchange, presets, OK and Cancel, the
# skins, the check and its messages, files, the look and the list rows.

# A stand-in encoder library, built as qb_enc_mpa.so into a folder of its own that these tests put
# first on the library path, so that the binding picks it instead of the real one.
set(QB_FAKE_ENCODER_DIR ${QB_TEST_OUTPUT_DIRECTORY}/fake_encoder)
add_library(qb_test_fake_encoder MODULE ${CMAKE_CURRENT_LIST_DIR}/fake_encoder.cpp
            ${CMAKE_CURRENT_LIST_DIR}/fake_encoder.h)
target_link_libraries(qb_test_fake_encoder PRIVATE qb::warnings)
set_target_properties(qb_test_fake_encoder PROPERTIES PREFIX "" OUTPUT_NAME qb_enc_mpa
                      LIBRARY_OUTPUT_DIRECTORY ${QB_FAKE_ENCODER_DIR})
target_link_libraries(qb_test_fake_encoder PRIVATE qb::abi)

# The module's code is linked into these programs, so its companions are looked for beside them:
# on Windows (no search path) the stream library is copied there as well.
if(WIN32 AND TARGET qb_mpegin)
    add_custom_target(qb_test_stream_library_beside
        COMMAND ${CMAKE_COMMAND} -E make_directory ${QB_FAKE_ENCODER_DIR}
        COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:qb_mpegin> ${QB_FAKE_ENCODER_DIR}/
        DEPENDS qb_mpegin VERBATIM)
endif()

foreach(test tst_dialog_construction tst_dialog_state tst_dialog_presets tst_dialog_ok_cancel
             tst_dialog_skin tst_dialog_messages tst_dialog_files tst_dialog_look tst_dialog_rows
             tst_dialog_resolution tst_dialog_access)
    qb_add_qtest(${test}
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/${test}.cpp ${CMAKE_CURRENT_LIST_DIR}/dialog_test_support.h
                 ${CMAKE_CURRENT_LIST_DIR}/dialog_fixture.h
        LIBS qb::ui_dialog qb::ui_libs qb::ui_platform qb::module_api ${CMAKE_DL_LIBS}
        ENV LD_LIBRARY_PATH=${QB_FAKE_ENCODER_DIR}:${CMAKE_BINARY_DIR}/lib)
    target_include_directories(${test} PRIVATE ${CMAKE_CURRENT_LIST_DIR})
    add_dependencies(${test} qb_test_fake_encoder)
    # Windows looks for a library by bare name beside the program (the folder of the code that
    # loads it) and never along a search path: the test's program lies beside the stand-in.
    if(WIN32)
        set_target_properties(${test} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${QB_FAKE_ENCODER_DIR})
        if(TARGET qb_test_stream_library_beside)
            add_dependencies(${test} qb_test_stream_library_beside)
        endif()
    endif()
    if(TARGET qb_mpegin)
        add_dependencies(${test} qb_mpegin)
    endif()
endforeach()

# Qt's variables reach a program under wine only when spelt WINEQT_*.
if(WIN32)
    set(qb_scale_factor WINEQT_SCALE_FACTOR)
else()
    set(qb_scale_factor QT_SCALE_FACTOR)
endif()

# The pictures on a screen of two device pixels per point.
get_test_property(qb_tst_dialog_resolution ENVIRONMENT resolution_env)
set_tests_properties(qb_tst_dialog_resolution PROPERTIES ENVIRONMENT
                     "${resolution_env};${qb_scale_factor}=2")
target_link_libraries(tst_dialog_resolution PRIVATE qb::ui_pages)

# The look, the list rows and what keyboard and screen-reader users get, once for each user language, which the module takes from the
# environment as a user's session gives it: LANG, with LANGUAGE, LC_ALL and LC_MESSAGES left empty
# so that they cannot override it. QB_TEST_LANGUAGE names the language meant; the test fails when the environment
# gives another one.
# (Under wine a program's user language is the C library's locale of LANG, so the test machines
# generate de_DE.UTF-8 and ja_JP.UTF-8: scripts/setup.sh.)
set(qb_language_runs "en\;en_US.UTF-8" "de\;de_DE.UTF-8" "ja\;ja_JP.UTF-8")
foreach(test tst_dialog_look tst_dialog_rows tst_dialog_access)
    add_dependencies(${test} qb_translations gui_mpa_localize)
    get_test_property(qb_${test} ENVIRONMENT base_env)
    foreach(run ${qb_language_runs})
        list(GET run 0 code)
        list(GET run 1 locale)
        set(name qb_${test})
        if(NOT code STREQUAL "en")
            set(name qb_${test}_${code})
            add_test(NAME ${name} COMMAND ${test})
            set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED "${QB_TEST_FIXTURES}")
        endif()
        set_tests_properties(${name} PROPERTIES TIMEOUT 300 ENVIRONMENT
            "${base_env};LANG=${locale};LANGUAGE=;LC_ALL=;LC_MESSAGES=;QB_TEST_LANGUAGE=${code}")
        # The look once more on HiDPI screens: nothing may be cut at 1.5 or 2 device pixels per
        # point either.
        if(test STREQUAL "tst_dialog_look")
            foreach(scale 1.5 2)
                add_test(NAME ${name}_x${scale} COMMAND ${test})
                set_tests_properties(${name}_x${scale} PROPERTIES TIMEOUT 300 ENVIRONMENT
                    "${base_env};LANG=${locale};LANGUAGE=;LC_ALL=;LC_MESSAGES=;QB_TEST_LANGUAGE=${code};${qb_scale_factor}=${scale}"
                    FIXTURES_REQUIRED "${QB_TEST_FIXTURES}")
            endforeach()
        endif()
    endforeach()
endforeach()
target_link_libraries(tst_dialog_access PRIVATE qb::ui_pages)
if(WIN32)
    # The look measures text against the room it gets. Under wine the offscreen platform lays
    # text out with FreeType over a folder of fonts and its own default family and size, not the
    # system's interface font that the windows platform gives users, so what it measures is no
    # Windows user's dialog (its lines come out a fifth taller than the fitted info window).
    get_property(qb_look_tests DIRECTORY PROPERTY TESTS)
    list(FILTER qb_look_tests INCLUDE REGEX "^qb_tst_dialog_look")
    set_tests_properties(${qb_look_tests} PROPERTIES DISABLED ON)
endif()

# The info window's marks, spoken text and announcements, on a window of its own.
qb_add_qtest(tst_info_window_access SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_info_window_access.cpp
             LIBS qb::ui_dialog)
