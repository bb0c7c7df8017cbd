// SPDX-License-Identifier: MIT
// Windows: the toolkit's DLLs lie beside the module, its plugins in platforms/ and styles/
// there. The toolkit looks for plugins beside the program and below its own prefix, neither of
// which is the module's folder in a host that lives elsewhere; without this, it would find no
// platform plugin and end the host's process.
#include "plugin_folder.h"

#include <QCoreApplication>

#include "module_path.h"

void addModulePluginFolder()
{
    const QString own = moduleDirectory();
    if (!own.isEmpty())
        QCoreApplication::addLibraryPath(own);
}
