// SPDX-License-Identifier: MIT
// Dynamic libraries by wide file name: loaded from the system's search path and from folders
// whose names go beyond ASCII, symbols resolved, libraries freed, and every refusal a null.
#include <QDir>
#include <QFile>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <string>

#include "dynlib.h"
#include "platform_probe.h"

namespace {

std::wstring wide(const QString& text)
{
    return text.toStdWString();
}

// True while the library at path is loaded in this process.
bool isLoaded(const QString& path)
{
    // The loader takes UTF-8 names on every system.
    return qb::dynlib::isLoaded(path.toUtf8().toStdString());
}

} // namespace

class TestDynlib : public QObject
{
    Q_OBJECT

private slots:
    void systemLibraryByName()
    {
        // zlib, which the toolkit itself needs, found by its name alone (a system library of
        // Linux; Windows has none of that name, and its search by name is the loader's test).
        if (QSysInfo::kernelType() == QLatin1String("winnt"))
            QSKIP("no zlib among the system's libraries");
        void* zlib = platformLoadLibrary(L"libz.so.1");
        QVERIFY(zlib);
        using Version = const char* (*)();
        auto version = reinterpret_cast<Version>(platformResolveSymbol(zlib, "zlibVersion"));
        QVERIFY(version);
        QVERIFY(QByteArray(version()).startsWith("1."));
        QVERIFY(!platformResolveSymbol(zlib, "noSuchFunctionAnywhere"));
        QVERIFY(!platformResolveSymbol(zlib, ""));
        QVERIFY(!platformResolveSymbol(zlib, nullptr));
        platformFreeLibrary(zlib);
        QCOMPARE(QString::fromWCharArray(platformLibraryExtension()), QStringLiteral("so"));
    }

    void libraryFromFolder_data()
    {
        QTest::addColumn<QString>("folder"); // below a temporary folder
        QTest::newRow("plain folder") << "lib";
        QTest::newRow("umlauts and spaces") << QString::fromUtf8("Hörbücher und Ton");
        QTest::newRow("Japanese") << QString::fromUtf8("音声ライブラリ");
        QTest::newRow("beyond the basic plane") << QString::fromUtf8("𝄞 Noten");
    }
    void libraryFromFolder()
    {
        QFETCH(QString, folder);
        QTemporaryDir root;
        QVERIFY(root.isValid());
        const QString absolute = QDir(root.path()).filePath(folder);
        const QString copy = copyPlatformProbe(absolute);
        QVERIFY2(!copy.isEmpty(), qPrintable(platformProbeLibrary()));

        void* handle = platformLoadLibrary(wide(copy).c_str());
        QVERIFY(handle);
        QVERIFY(isLoaded(copy));
        auto directory = reinterpret_cast<PlatformProbeDirectoryFn>(
            platformResolveSymbol(handle, QB_PLATFORM_PROBE_DIRECTORY));
        QVERIFY(directory);
        char out[4096];
        const int length = directory(out, sizeof out);
        QVERIFY(length > 0);
        QCOMPARE(QDir::fromNativeSeparators(QString::fromUtf8(out, length)), absolute);
        platformFreeLibrary(handle);
        QVERIFY(!isLoaded(copy));
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("name"); // relative names below a temporary folder
        QTest::newRow("no such library") << "libqb-no-such-library.so.9";
        QTest::newRow("no such file in a folder") << "@/missing.so";
        QTest::newRow("a text file") << "@/notes.so";
        QTest::newRow("a folder") << "@";
        QTest::newRow("a lone surrogate in the name") << QString(QChar(0xD800)) + ".so";
    }
    void refusals()
    {
        QFETCH(QString, name);
        QTemporaryDir root;
        QVERIFY(root.isValid());
        QFile notes(root.filePath(QStringLiteral("notes.so")));
        QVERIFY(notes.open(QIODevice::WriteOnly));
        QVERIFY(notes.write("not a library\n") > 0);
        notes.close();
        name.replace('@', root.path());
        std::wstring wideName = wide(name);
        if (name.startsWith(QChar(0xD800)))
            wideName = std::wstring(1, wchar_t(0xD800)) + L".so";
        QVERIFY(!platformLoadLibrary(wideName.c_str()));
    }

    void nullsAndEmptiesAreRefused()
    {
        QVERIFY(!platformLoadLibrary(nullptr));
        QVERIFY(!platformLoadLibrary(L""));
        QVERIFY(!platformResolveSymbol(nullptr, "zlibVersion"));
        // Freeing nothing does nothing.
        platformFreeLibrary(nullptr);
    }
};

QTEST_GUILESS_MAIN(TestDynlib)
#include "tst_dynlib.moc"
