// SPDX-License-Identifier: MIT
// The file names of the build's libraries and programs on this system: a test names them
// "<build>/lib/qb_config_mpa" QB_LIBRARY_SUFFIX, "<build>/bin/mpa-config" QB_EXECUTABLE_SUFFIX.
#pragma once

#ifdef _WIN32
#define QB_LIBRARY_SUFFIX ".dll"
#define QB_EXECUTABLE_SUFFIX ".exe"
#else
#define QB_LIBRARY_SUFFIX ".so"
#define QB_EXECUTABLE_SUFFIX ""
#endif
