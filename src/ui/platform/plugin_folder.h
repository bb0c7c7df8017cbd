// SPDX-License-Identifier: MIT
// Where the toolkit's plugins (platforms, styles) come from for an application object of the
// module's own.
#pragma once

// The module's name for the folder beside it that holds the toolkit's plugins on a system
// where the module brings its own toolkit ("plugins", with platforms/ and styles/ in it).
inline constexpr const char* kModulePluginFolder = "plugins";

// Puts that folder first among the application's library folders, before the application
// object is made, so that the toolkit finds its platform plugin wherever the host's program
// lies (Windows). Where the system's toolkit serves the module (Linux), nothing is added.
void addModulePluginFolder();
