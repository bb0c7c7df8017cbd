# SPDX-License-Identifier: MIT
# mpa-config as users run it. Its media come from ffmpeg and sox, and it writes to /dev/full and
# drops root with setpriv: not in the Windows build, whose tests run under wine, which starts the
# build machine's tools without waiting for them; there tests/windows/mpa_config_wine.sh compares
# mpa-config.exe's answers with the Linux build's.
if(TARGET mpa-config AND NOT WIN32)
    qb_add_qtest(tst_mpa_config SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_mpa_config.cpp LIBS Qt6::Core)
    add_dependencies(tst_mpa_config mpa-config qb_config_mpa qb_mpegin qb_enc_mpa gui_mpa_localize)
endif()
