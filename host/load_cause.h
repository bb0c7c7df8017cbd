// SPDX-License-Identifier: MIT
// Why a file gave no settings, or no audio: worked out where it is known. The file system first
// (missing, a folder, no permission, empty), then the extension against the module's one list,
// then the file's kind: the text of a settings file, or the stream-information library's own
// word on a media file (its mpegInReasonText export). Each cause is a short phrase; the caller
// puts the file's name before it.
#pragma once

#include <string>

#include "module.h"

// The file system's cause: "no such file", "a folder, not a file", "permission denied: ...",
// "empty file"; empty when the path names a readable regular file with bytes in it.
std::string fileSystemCause(const std::string& path);

// Whether the extension of path is one of the settings extensions (.cfg, .ini).
bool hasSettingsExtension(const std::string& path);
// Whether the extension of path is one of the media extensions the module imports.
bool hasMediaExtension(const std::string& path);

// The cause of a load that the module refused (any file the load entry takes).
std::string loadCause(const Module& module, const std::string& path);

// For a settings file (.cfg, .ini) that is readable: whether it holds nothing but blank lines,
// comments and section headers, so that starting from empty settings loses nothing.
bool holdsNoSettings(const std::string& path);

// The stream-information library's reason for a media file that gave nothing; empty when the
// library has none to give.
std::string streamCause(const Module& module, const std::string& path);

// Why a save that the module refused did not happen: the folder is missing or cannot be written,
// or the file cannot be replaced.
std::string saveCause(const std::string& path);
