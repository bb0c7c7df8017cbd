// SPDX-License-Identifier: MIT
// Windows: every desktop session has a display, so nothing is asked of a display server; what
// can still end the process inside the toolkit is a platform plugin that is not there. The entry
// taken is the first of the toolkit's order (QT_QPA_PLATFORM with its "a;b" fallbacks, else
// "windows") whose plugin file lies in a folder the toolkit searches.
#include <windows.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QString>
#include <QStringList>
#include <string>

#include "display_probe.h"

namespace {

// The platform plugins the module can start on, with their file names.
struct KnownPlatform
{
    const char* key;
    const char* file;
};

const KnownPlatform kKnownPlatforms[] = {
    {"windows", "qwindows.dll"},
    {"offscreen", "qoffscreen.dll"},
    {"minimal", "qminimal.dll"},
};

const KnownPlatform* knownPlatform(const QByteArray& key)
{
    for (const KnownPlatform& p : kKnownPlatforms)
        if (key == p.key)
            return &p;
    return nullptr;
}

// The program's folder, which the toolkit adds to the library folders once the application
// object exists.
QString programFolder()
{
    std::wstring path(32768, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, &path[0], DWORD(path.size()));
    if (length == 0 || length >= path.size())
        return {};
    return QFileInfo(QString::fromWCharArray(path.data(), int(length))).absolutePath();
}

// True when the plugin's file is in one of the folders the toolkit searches for platforms: the
// one QT_QPA_PLATFORM_PLUGIN_PATH names, then "platforms" in each library folder (QT_PLUGIN_PATH,
// the module's plugin folder, the program's folder, the toolkit's own plugin folder).
bool pluginInstalled(const KnownPlatform& platform)
{
    QStringList folders;
    const QString own = qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH");
    if (!own.isEmpty())
        folders << own;
    QStringList libraryFolders = QCoreApplication::libraryPaths();
    libraryFolders << programFolder();
    for (const QString& path : libraryFolders)
        folders << path + QStringLiteral("/platforms");
    for (const QString& folder : folders)
        if (QFileInfo::exists(folder + '/' + QLatin1String(platform.file)))
            return true;
    return false;
}

QList<QByteArray> platformOrder()
{
    const QByteArray chosen = qgetenv("QT_QPA_PLATFORM");
    if (!chosen.isEmpty())
        return chosen.split(';');
    return {"windows"};
}

} // namespace

std::string startablePlatform(uint32_t)
{
    for (const QByteArray& entry : platformOrder()) {
        // "name:argument=value:..." hands arguments to the plugin.
        const qsizetype colon = entry.indexOf(':');
        const QByteArray key = (colon < 0 ? entry : entry.left(colon)).trimmed();
        const KnownPlatform* platform = knownPlatform(key);
        if (platform && pluginInstalled(*platform))
            return entry.toStdString();
    }
    return {};
}

void releaseDisplayProbe() {}
