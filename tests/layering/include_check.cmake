# SPDX-License-Identifier: MIT
# cmake -DCOMPILER=c++ -DDIR=<case folder with includes.txt> -DHEADER=<name> -DEXPECT=compiles|missing
#   -P include_check.cmake
# Compiles '#include "<HEADER>"' with the include folders listed in DIR/includes.txt. "compiles"
# wants success; "missing" wants a failure that names the header as not found, so that a failure
# for any other reason (a broken header, a wrong compiler) does not pass for a layering check.
file(STRINGS ${DIR}/includes.txt folders)
set(flags "")
foreach(folder ${folders})
    list(APPEND flags "-I${folder}")
endforeach()
file(WRITE ${DIR}/probe.cpp "#include \"${HEADER}\"\nint main() { return 0; }\n")
execute_process(COMMAND ${COMPILER} -std=c++17 -fsyntax-only ${flags} ${DIR}/probe.cpp
                RESULT_VARIABLE result ERROR_VARIABLE errors OUTPUT_QUIET)
if(EXPECT STREQUAL "compiles")
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${HEADER} should compile here and does not:\n${errors}")
    endif()
elseif(EXPECT STREQUAL "missing")
    if(result EQUAL 0)
        message(FATAL_ERROR "${HEADER} compiles here: this target must not see it")
    endif()
    string(FIND "${errors}" "${HEADER}: No such file" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "failed, but not for want of ${HEADER}:\n${errors}")
    endif()
else()
    message(FATAL_ERROR "EXPECT is compiles or missing, not ${EXPECT}")
endif()
