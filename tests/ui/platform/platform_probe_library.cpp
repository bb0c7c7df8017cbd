// SPDX-License-Identifier: MIT
// A loadable library with the platform layer inside: it tells the folder it was loaded from, as
// the module and the dialog library find their own.
#include <QByteArray>
#include <cstring>

#include "module_path.h"
#include "platform_probe.h"
#include "qb_export.h"

QB_EXPORT int qbPlatformProbeDirectory(char* out, int size)
{
    const QByteArray folder = moduleDirectory().toUtf8();
    if (!out || size <= folder.size())
        return -1;
    std::memcpy(out, folder.constData(), size_t(folder.size()) + 1);
    return int(folder.size());
}
