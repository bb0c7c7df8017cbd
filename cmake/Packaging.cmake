# SPDX-License-Identifier: MIT
# The host SDK, mpa-config's manual page and completion, and (in the package layout) the Debian
# packages made by CPack:
#   qb-config-mpa      component runtime: the module, its dialog library, the companion
#                      libraries and the translations, side by side in the module folder
#   qb-config-mpa-dev  component dev: the headers, qb-config-mpa.pc, the CMake package QbConfigMpa
#   mpa-config         component tool: bin/mpa-config, its manual page and bash completion
# Hosts load the module at run time and never link it, so the SDK gives them the headers and the
# module folder (pkg-config variable moduledir, CMake variable QbConfigMpa_MODULE_DIR). Every
# installed path is relative to where it is installed, so an unpacked package tree works as well
# as /usr.
include(CMakePackageConfigHelpers)
find_program(QB_GZIP gzip REQUIRED)

# In the package layout, mpa-config's module folder relative to bin/.
if(QB_PACKAGE_LAYOUT)
    file(RELATIVE_PATH module_from_bin /${CMAKE_INSTALL_BINDIR} /${CMAKE_INSTALL_LIBDIR})
    target_compile_definitions(mpa-config PRIVATE QB_MODULE_RELATIVE_DIR="${module_from_bin}")
endif()

# The SDK. QbConfigMpa::Headers carries the include folder (and the dl library a host loads the
# module with, where the platform has one apart from libc).
add_library(qb_config_mpa_headers INTERFACE)
target_include_directories(qb_config_mpa_headers INTERFACE
    $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include>
    $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
target_link_libraries(qb_config_mpa_headers INTERFACE ${CMAKE_DL_LIBS})
set_target_properties(qb_config_mpa_headers PROPERTIES EXPORT_NAME Headers)
install(TARGETS qb_config_mpa_headers EXPORT QbConfigMpaTargets COMPONENT dev)

set(QB_INSTALL_CMAKEDIR ${QB_INSTALL_ARCHLIBDIR}/cmake/QbConfigMpa)
install(EXPORT QbConfigMpaTargets NAMESPACE QbConfigMpa:: DESTINATION ${QB_INSTALL_CMAKEDIR}
        COMPONENT dev)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/QbConfigMpaConfig.cmake.in
    ${CMAKE_CURRENT_BINARY_DIR}/sdk/QbConfigMpaConfig.cmake
    INSTALL_DESTINATION ${QB_INSTALL_CMAKEDIR}
    PATH_VARS CMAKE_INSTALL_INCLUDEDIR CMAKE_INSTALL_LIBDIR)
# Same major version; the pointer size stays checked, since a host loads the module into itself.
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/sdk/QbConfigMpaConfigVersion.cmake
    VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/sdk/QbConfigMpaConfig.cmake
              ${CMAKE_CURRENT_BINARY_DIR}/sdk/QbConfigMpaConfigVersion.cmake
        DESTINATION ${QB_INSTALL_CMAKEDIR} COMPONENT dev)

# The pkg-config file finds the prefix from its own folder (${pcfiledir}).
file(RELATIVE_PATH QB_PC_PREFIX_FROM_PCFILEDIR /${QB_INSTALL_ARCHLIBDIR}/pkgconfig /)
string(REGEX REPLACE "/$" "" QB_PC_PREFIX_FROM_PCFILEDIR "${QB_PC_PREFIX_FROM_PCFILEDIR}")
set(QB_PC_DL_LIBS "")
foreach(lib ${CMAKE_DL_LIBS})
    string(APPEND QB_PC_DL_LIBS " -l${lib}")
endforeach()
string(STRIP "${QB_PC_DL_LIBS}" QB_PC_DL_LIBS)
configure_file(${PROJECT_SOURCE_DIR}/cmake/qb-config-mpa.pc.in
               ${CMAKE_CURRENT_BINARY_DIR}/sdk/qb-config-mpa.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/sdk/qb-config-mpa.pc
        DESTINATION ${QB_INSTALL_ARCHLIBDIR}/pkgconfig COMPONENT dev)

# qb_gzip_file(<source> <output>): <output> is <source> compressed as Debian wants it
# (gzip -9n: best compression, no name or time stamp inside); <source> stays, so that the next
# build still finds it.
function(qb_gzip_file source output)
    add_custom_command(OUTPUT ${output}
        COMMAND ${QB_GZIP} -9nc ${source} > ${output}
        DEPENDS ${source})
endfunction()

set(doc_out ${CMAKE_CURRENT_BINARY_DIR}/doc)
configure_file(${PROJECT_SOURCE_DIR}/doc/mpa-config.1 ${doc_out}/mpa-config.1 @ONLY)
qb_gzip_file(${doc_out}/mpa-config.1 ${doc_out}/mpa-config.1.gz)
set(doc_outputs ${doc_out}/mpa-config.1.gz)
install(FILES ${doc_out}/mpa-config.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT tool)
install(FILES ${PROJECT_SOURCE_DIR}/doc/mpa-config.bash-completion
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/bash-completion/completions RENAME mpa-config
        COMPONENT tool)

if(NOT QB_PACKAGE_LAYOUT)
    add_custom_target(qb_docs ALL DEPENDS ${doc_outputs})
    return()
endif()

# ---- Debian packages (scripts/setup.sh package) ----
set(QB_DEB_RELEASE 1)
set(QB_DEB_VERSION ${PROJECT_VERSION}-${QB_DEB_RELEASE})
set(QB_PACKAGE_CONTACT "qb_config_mpa developers <qb-config-mpa@example.org>"
    CACHE STRING "Maintainer field of the Debian packages")

# Every package carries the copyright file and the changelog in its own doc folder.
configure_file(${PROJECT_SOURCE_DIR}/doc/changelog.Debian.in ${doc_out}/changelog.Debian @ONLY)
qb_gzip_file(${doc_out}/changelog.Debian ${doc_out}/changelog.Debian.gz)
list(APPEND doc_outputs ${doc_out}/changelog.Debian.gz)
add_custom_target(qb_docs ALL DEPENDS ${doc_outputs})
foreach(pair runtime:qb-config-mpa dev:qb-config-mpa-dev tool:mpa-config)
    string(REPLACE ":" ";" pair ${pair})
    list(GET pair 0 component)
    list(GET pair 1 package)
    string(TOUPPER ${component} upper)
    set(CPACK_DEBIAN_${upper}_PACKAGE_NAME ${package})
    install(FILES ${PROJECT_SOURCE_DIR}/doc/copyright ${doc_out}/changelog.Debian.gz
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package} COMPONENT ${component})
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME qb-config-mpa)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${QB_PACKAGE_CONTACT})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL runtime dev tool)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${QB_DEB_RELEASE})
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
# Dependencies on system libraries come from dpkg-shlibdeps; between our packages from the
# component dependencies, as "= version-release".
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_COMPONENT_DEV_DEPENDS runtime)
set(CPACK_COMPONENT_TOOL_DEPENDS runtime)
set(CPACK_DEBIAN_DEV_PACKAGE_SOURCE qb-config-mpa)
set(CPACK_DEBIAN_TOOL_PACKAGE_SOURCE qb-config-mpa)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_TOOL_PACKAGE_SECTION sound)
# CPack puts a package-wide summary in front of every component's description unless it is its
# own default text; each package here has a synopsis of its own as its first line instead.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${CMAKE_PROJECT_NAME} built using CMake")
# Descriptions: the synopsis, then the lines of the long description (at most 80 columns).
set(CPACK_DEBIAN_RUNTIME_DESCRIPTION "MPEG-1/2 audio encoder configuration module
The configuration module of an MPEG-1/2 Layer I/II audio encoder, a library
that host applications load at run time. It reads and writes encoder settings
files, takes the audio parameters of MPEG media files, and shows a Qt dialog in
which a user edits the settings.

This package holds the module, its dialog library, the companion libraries it
loads and the German and Japanese translations, in a private folder of the
multiarch library directory.")
set(CPACK_DEBIAN_DEV_DESCRIPTION "MPEG-1/2 audio encoder configuration module (host SDK)
The headers of the configuration module's host interface and of its companion
libraries, for applications that load the module at run time.

The pkg-config file qb-config-mpa gives the include folder and, in its
variable moduledir, the folder of the module; the CMake package QbConfigMpa
gives the imported target QbConfigMpa::Headers and the variable
QbConfigMpa_MODULE_DIR.")
set(CPACK_DEBIAN_TOOL_DESCRIPTION "command-line host of the MPEG-1/2 audio configuration module
mpa-config loads the configuration module as any host application does. It
prints the module's information, shows and imports the settings of settings
files and MPEG media files, changes and checks them, and opens the
configuration dialog on a settings file.")
include(CPack)
