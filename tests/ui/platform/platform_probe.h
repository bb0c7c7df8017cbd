// SPDX-License-Identifier: MIT
// The library that the platform tests load (qb_platform_probe.so), and copies of it in folders
// of a test's choosing.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

// Writes the folder the library was loaded from, in UTF-8 and terminated, into out; its length,
// or -1 when it does not fit into size bytes.
using PlatformProbeDirectoryFn = int (*)(char* out, int size);
#define QB_PLATFORM_PROBE_DIRECTORY "qbPlatformProbeDirectory"

// The built library (QB_PLATFORM_PROBE, set by the test's registration).
inline QString platformProbeLibrary()
{
    return qEnvironmentVariable("QB_PLATFORM_PROBE");
}

// A copy of the library at folder/qb_platform_probe.so (the folder made if need be); its path,
// or the empty text.
inline QString copyPlatformProbe(const QString& folder)
{
    QString target = QDir(folder).filePath(QStringLiteral("qb_platform_probe.so"));
    if (!QDir().mkpath(folder) || !QFile::copy(platformProbeLibrary(), target))
        return QString();
    return target;
}
