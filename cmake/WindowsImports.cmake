# SPDX-License-Identifier: MIT
# Run at install time (cmake/WindowsPackage.cmake): installs into QB_DESTINATION the DLLs that
# the files QB_FILES import, and those that these import, taken from the folders QB_DIRS. Windows
# matches DLL names without regard to case (libFLAC.dll is imported as libflac.dll), so the
# names are compared in lower case. An import found in no folder must be one of the system's
# DLLs, for which mingw-w64 has an import library in QB_SYSTEM_IMPORTS (libkernel32.a for
# KERNEL32.dll), or one of its API sets (api-ms-win-*.dll); anything else fails the install.
#   QB_FILES QB_DIRS QB_OBJDUMP QB_SYSTEM_IMPORTS QB_DESTINATION
cmake_policy(PUSH)
cmake_policy(VERSION 3.25)
foreach(dir ${QB_DIRS})
    file(GLOB dlls ${dir}/*.dll)
    foreach(dll ${dlls})
        get_filename_component(name ${dll} NAME)
        string(TOLOWER ${name} name)
        if(NOT DEFINED qb_dll_${name})
            set(qb_dll_${name} ${dll})
        endif()
    endforeach()
endforeach()

set(queue ${QB_FILES})
set(seen "")
set(found "")
while(queue)
    list(POP_FRONT queue file)
    execute_process(COMMAND ${QB_OBJDUMP} -p ${file} OUTPUT_VARIABLE dump RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "${QB_OBJDUMP} cannot read ${file}")
    endif()
    string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${dump}")
    foreach(import ${imports})
        string(REGEX REPLACE "^DLL Name: ([^ \t\r]+).*" "\\1" name "${import}")
        string(TOLOWER ${name} name)
        if(name IN_LIST seen)
            continue()
        endif()
        list(APPEND seen ${name})
        if(DEFINED qb_dll_${name})
            list(APPEND found ${qb_dll_${name}})
            list(APPEND queue ${qb_dll_${name}})
        else()
            string(REGEX REPLACE "\\.dll$" "" base ${name})
            # api-ms-win-*.dll are the system's API sets (Qt's windows plugin imports the WinRT
            # ones), which mingw-w64 imports through its umbrella library libwindowsapp.a.
            if(NOT EXISTS ${QB_SYSTEM_IMPORTS}/lib${base}.a AND NOT name MATCHES "^api-ms-win-")
                get_filename_component(from ${file} NAME)
                message(FATAL_ERROR "${from} imports ${name}, which is neither in ${QB_DIRS} nor a Windows DLL")
            endif()
        endif()
    endforeach()
endwhile()
if(found)
    file(INSTALL ${found} DESTINATION ${QB_DESTINATION})
endif()
cmake_policy(POP)
