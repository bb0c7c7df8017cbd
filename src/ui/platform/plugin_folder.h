// SPDX-License-Identifier: MIT
// Where the toolkit's plugins (platforms, styles) come from for an application object of the
// module's own.
#pragma once

// Puts the module's own folder first among the application's library folders, before the
// application object is made, where the module brings its own toolkit (Windows): the
// toolkit's plugins lie there in its own layout (platforms/qwindows.dll,
// styles/qwindowsvistastyle.dll), so that it finds its platform plugin wherever the host's
// program lies. Where the system's toolkit serves the module (Linux), nothing is added.
void addModulePluginFolder();
