# SPDX-License-Identifier: MIT
# On Windows the module loads its companion libraries by full path from its own folder, and a
# library's imports are looked for beside it and in the system's folders only (never along PATH
# or in the working folder). So the third-party DLLs that the companions and mpa-config import
# (libtwolame, libsndfile with FLAC, Ogg, Vorbis and Opus, libsoxr) go beside them in the build
# tree: lib/ and bin/. QB_WINDOWS_DLL_DIRS (scripts/windows/deps.sh) names their folders; Qt's
# DLLs stay out until the dialog library is built.
if(NOT WIN32 OR NOT QB_WINDOWS_DLL_DIRS)
    return()
endif()
set(qb_third_party_dlls "")
foreach(dir IN LISTS QB_WINDOWS_DLL_DIRS)
    file(GLOB dlls "${dir}/*.dll")
    list(FILTER dlls EXCLUDE REGEX "/Qt6[^/]*\\.dll$")
    list(APPEND qb_third_party_dlls ${dlls})
endforeach()
file(COPY ${qb_third_party_dlls} DESTINATION ${CMAKE_LIBRARY_OUTPUT_DIRECTORY})
file(COPY ${qb_third_party_dlls} DESTINATION ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
