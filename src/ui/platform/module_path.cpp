// SPDX-License-Identifier: MIT
#include "module_path.h"

#include "dynlib.h"

namespace {

// Taken while the object is being loaded: the loader keeps a relative load name as it was given,
// and only the working folder of that moment makes it absolute. Any function of this object
// names the object it was loaded from.
const QString kLoadedFolder =
    QString::fromStdString(qb::dynlib::folderOf(reinterpret_cast<const void*>(&moduleDirectory)));

} // namespace

QString moduleDirectory()
{
    return kLoadedFolder;
}
