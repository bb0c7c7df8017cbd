# SPDX-License-Identifier: MIT
# The Windows build's ZIP (scripts/setup.sh windows leaves it in build/packages/):
#   cpack --config build-windows/CPackConfig.cmake
# makes qb_config_mpa-<version>-win64.zip, one folder of that name holding
#   lib/       the module, the dialog library (when built) and its translations (with Qt's own,
#              qtbase_de.qm and qtbase_ja.qm), the companion libraries, Qt's DLLs with the
#              platforms/ and styles/ plugin folders beside them (Qt's own layout, found when
#              the module's folder is one of Qt's library paths),
#              the third-party DLLs they import, qb_config_mpa.def for hosts
#   bin/       mpa-config.exe (when built) and the third-party DLLs it imports
#   include/   the public headers
#   licenses/  this product's licence and the copyright file of each third-party library
#   README.txt what is where, and the source packages the libraries were built from
# The third-party DLLs are found by what the files import (objdump), in the cache's DLL folders
# (QB_WINDOWS_DLL_DIRS); an import that is neither there nor one of the system's DLLs fails the
# install (cmake/WindowsImports.cmake). Everything links mingw-w64's C++ runtime statically,
# so no runtime DLL of the compiler is shipped.

# qb_install_imports(<component> <destination> <file>...)
# Installs into <destination> the DLLs the files import, and the DLLs those import, from the
# cache's DLL folders (cmake/WindowsImports.cmake). The files are paths or generator expressions
# of targets.
function(qb_install_imports component destination)
    install(CODE "
        set(QB_FILES \"${ARGN}\")
        set(QB_DIRS \"${QB_WINDOWS_DLL_DIRS}\")
        set(QB_OBJDUMP \"${CMAKE_OBJDUMP}\")
        set(QB_SYSTEM_IMPORTS /usr/${QB_MINGW_TRIPLET}/lib)
        set(QB_DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${destination}\")
        include(\"${PROJECT_SOURCE_DIR}/cmake/WindowsImports.cmake\")
        " COMPONENT ${component})
endfunction()

set(qb_runtime_files $<TARGET_FILE:qb_config_mpa>)
foreach(companion qb_enc_mpa qb_mpegin gui_mpa_localize)
    list(APPEND qb_runtime_files $<TARGET_FILE:${companion}>)
endforeach()
if(TARGET qb_config_mpa_ui)
    list(APPEND qb_runtime_files $<TARGET_FILE:qb_config_mpa_ui>)
    # The platform plugin the dialog runs on and the native style, in Qt's folders beside the
    # module.
    set(qb_qt_plugins platforms/qwindows.dll styles/qwindowsvistastyle.dll)
    foreach(plugin ${qb_qt_plugins})
        set(file ${QB_WINDOWS_QT_PLUGIN_PATH}/${plugin})
        if(NOT EXISTS ${file})
            message(FATAL_ERROR "The cross-built Qt has no ${plugin} (${QB_WINDOWS_QT_PLUGIN_PATH})")
        endif()
        get_filename_component(folder ${plugin} DIRECTORY)
        install(FILES ${file} DESTINATION ${CMAKE_INSTALL_LIBDIR}/${folder} COMPONENT runtime)
        list(APPEND qb_runtime_files ${file})
    endforeach()
    # Qt's translations of its own dialogs and buttons in the dialog's languages, from the build
    # machine's Qt of the same version (qt6-translations-l10n), beside the dialog's own.
    foreach(language de ja)
        set(file ${QT_HOST_PATH}/share/qt6/translations/qtbase_${language}.qm)
        if(NOT EXISTS ${file})
            message(FATAL_ERROR "${file} is missing (Debian: qt6-translations-l10n)")
        endif()
        install(FILES ${file} DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime)
    endforeach()
endif()
qb_install_imports(runtime ${CMAKE_INSTALL_LIBDIR} ${qb_runtime_files})
if(TARGET mpa-config)
    qb_install_imports(tool ${CMAKE_INSTALL_BINDIR} $<TARGET_FILE:mpa-config>)
endif()

# Hosts load the module at run time; the module-definition file names its one export, for an
# import library of their own toolchain (lib /def:qb_config_mpa.def, dlltool -d).
qb_header_define(qb_module_entry ${PROJECT_SOURCE_DIR}/src/abi/common/qb_export.h
                 QB_MODULE_ENTRY_NAME)
set(qb_module_def ${CMAKE_BINARY_DIR}/packages/qb_config_mpa.def)
file(GENERATE OUTPUT ${qb_module_def}
     CONTENT "LIBRARY $<TARGET_FILE_NAME:qb_config_mpa>\nEXPORTS\n    ${qb_module_entry}\n")
install(FILES ${qb_module_def} DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev)

# What each of the product's files exports, for the check of the unpacked ZIP
# (tests/windows/zip_package.sh): one line "file name: name,name" each.
get_property(qb_exported GLOBAL PROPERTY QB_EXPORTED_NAMES)
set(qb_export_lines "")
foreach(entry ${qb_exported})
    string(REPLACE ":" ";" parts "${entry}")
    list(GET parts 0 target)
    list(GET parts 1 names)
    string(APPEND qb_export_lines "$<TARGET_FILE_NAME:${target}>: ${names}\n")
endforeach()
# mpa-config.exe is a program: it exports nothing.
if(TARGET mpa-config)
    string(APPEND qb_export_lines "$<TARGET_FILE_NAME:mpa-config>: \n")
endif()
file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/packages/exports.txt CONTENT "${qb_export_lines}")

# Licences: the product's, and the Debian copyright file of each cross-built library (written
# into its prefix by scripts/windows/deps.sh), named after its source package and version.
install(FILES ${PROJECT_SOURCE_DIR}/doc/copyright DESTINATION licenses
        RENAME qb_config_mpa.txt COMPONENT runtime)
set(qb_sources "")
foreach(prefix ${QB_WINDOWS_PREFIXES})
    get_filename_component(source ${prefix} NAME)
    file(GLOB copyright ${prefix}/share/doc/*/copyright)
    if(NOT copyright)
        message(WARNING "${prefix} has no copyright file: rebuild it with scripts/windows/deps.sh")
        continue()
    endif()
    install(FILES ${copyright} DESTINATION licenses RENAME ${source}.txt COMPONENT runtime)
    # Substituted text keeps its own line ends: the README is CR LF throughout.
    string(APPEND qb_sources "    ${source}\r\n")
endforeach()
configure_file(${PROJECT_SOURCE_DIR}/doc/windows-readme.txt.in
               ${CMAKE_BINARY_DIR}/packages/README.txt @ONLY NEWLINE_STYLE CRLF)
install(FILES ${CMAKE_BINARY_DIR}/packages/README.txt DESTINATION . COMPONENT runtime)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME qb_config_mpa)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME qb_config_mpa-${PROJECT_VERSION}-win64)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
# One archive of the module's files, the tool and the headers; the example hosts stay out.
set(CPACK_COMPONENTS_ALL runtime tool dev)
set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)
set(CPACK_STRIP_FILES ON)
include(CPack)
