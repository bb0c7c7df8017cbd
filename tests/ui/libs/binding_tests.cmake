# SPDX-License-Identifier: MIT
# Binding and stream import against stand-in libraries, each case in a process of its own.
set(doubles_dir ${CMAKE_BINARY_DIR}/tests/doubles)
function(qb_add_double name source)
    add_library(${name} MODULE ${source})
    target_link_libraries(${name} PRIVATE qb::warnings)
    target_link_libraries(${name} PRIVATE qb::abi)
    target_compile_definitions(${name} PRIVATE ${ARGN})
    set_target_properties(${name} PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY ${doubles_dir})
endfunction()
qb_add_double(enc_double_1 ${CMAKE_CURRENT_LIST_DIR}/doubles/enc_double.cpp
              ENC_DOUBLE_MARK=1 ENC_DOUBLE_WITH_CHECK)
qb_add_double(enc_double_2 ${CMAKE_CURRENT_LIST_DIR}/doubles/enc_double.cpp
              ENC_DOUBLE_MARK=2 ENC_DOUBLE_WITH_CHECK)
qb_add_double(enc_double_defaults_only ${CMAKE_CURRENT_LIST_DIR}/doubles/enc_double.cpp
              ENC_DOUBLE_MARK=3)
qb_add_double(mpegin_double ${CMAKE_CURRENT_LIST_DIR}/doubles/mpegin_double.cpp)

# The probe has no run path, so LD_LIBRARY_PATH alone decides what it finds.
add_executable(binding_probe ${CMAKE_CURRENT_LIST_DIR}/binding_probe.cpp)
target_link_libraries(binding_probe PRIVATE qb::warnings)
target_link_libraries(binding_probe PRIVATE qb::ui_libs qb::module_api)
set_target_properties(binding_probe PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${QB_TEST_OUTPUT_DIRECTORY}
                      SKIP_BUILD_RPATH ON)

# The cases lay the stand-ins out on LD_LIBRARY_PATH for the probe, which has no run path: Linux's
# search path. Windows takes a bare name from the module's and the program's folders only, which
# the loader's companion search covers with the same probe (tests/loader).
if(WIN32)
    return()
endif()
qb_add_qtest(tst_binding SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_binding.cpp LIBS Qt6::Core)
target_compile_definitions(tst_binding PRIVATE QB_DOUBLES_DIR="${doubles_dir}"
                           QB_PROBE_PATH="$<TARGET_FILE:binding_probe>")
add_dependencies(tst_binding binding_probe enc_double_1 enc_double_2 enc_double_defaults_only
                 mpegin_double)
