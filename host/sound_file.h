// SPDX-License-Identifier: MIT
// An audio file opened for libsndfile by its UTF-8 name, the same way on every system: on POSIX
// systems through a descriptor that qb::files opens, on Windows through libsndfile's own UTF-16
// open (sf_wchar_open) with the long form of the path, so that no name is read in the ANSI code
// page. One source file per system (sound_file_posix.cpp, sound_file_win32.cpp), picked by CMake.
#pragma once

#include <sndfile.h>
#include <string>

// The open file, or nullptr: with *systemError the errno of a file that the system would not
// open, 0 when libsndfile refused it (sf_strerror(nullptr) says why).
SNDFILE* openSoundFile(const std::string& path, SF_INFO* info, int* systemError);
