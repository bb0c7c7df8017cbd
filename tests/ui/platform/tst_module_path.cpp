// SPDX-License-Identifier: MIT
// moduleDirectory(): the folder of the object that holds the code, for a library loaded from
// folders with spaces and letters beyond ASCII and by a relative path, and for a program.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include "dynlib.h"
#include "module_path.h"
#include "platform_probe.h"

class TestModulePath : public QObject
{
    Q_OBJECT

private slots:
    void programFolder()
    {
        // Linked into this test program, the code names the program's folder.
        const QString own = moduleDirectory();
        QVERIFY(QDir::isAbsolutePath(own));
        QVERIFY(!own.endsWith('/'));
        QCOMPARE(QDir(own).canonicalPath(),
                 QDir(QCoreApplication::applicationDirPath()).canonicalPath());
    }

    void loadedLibraryFolder_data()
    {
        QTest::addColumn<QString>("folder"); // below a temporary folder
        QTest::addColumn<bool>("relative");  // loaded by a path relative to the working folder
        QTest::addColumn<bool>("moveAway");  // the working folder changes after the load
        QTest::newRow("plain folder") << "lib" << false << false;
        QTest::newRow("spaces and letters beyond ASCII")
            << QString::fromUtf8("Programme/Hörbücher und Ton/日本") << false << false;
        QTest::newRow("loaded by a relative path") << "a/b" << true << false;
        QTest::newRow("relative path, then another working folder") << "a/b" << true << true;
    }
    void loadedLibraryFolder()
    {
        QFETCH(QString, folder);
        QFETCH(bool, relative);
        QFETCH(bool, moveAway);
        QTemporaryDir root;
        QVERIFY(root.isValid());
        const QString absolute = QDir(root.path()).filePath(folder);
        const QString copy = copyPlatformProbe(absolute);
        QVERIFY2(!copy.isEmpty(), qPrintable(platformProbeLibrary()));

        const QString working = QDir::currentPath();
        QString loadName = copy;
        if (relative) {
            QVERIFY(QDir::setCurrent(root.path()));
            loadName = "./" + folder + "/" + QFileInfo(copy).fileName();
        }
        qb::dynlib::Library handle = qb::dynlib::open(loadName.toUtf8().toStdString());
        if (moveAway)
            QVERIFY(QDir::setCurrent(working));
        auto directory =
            qb::dynlib::symbol<PlatformProbeDirectoryFn>(handle, QB_PLATFORM_PROBE_DIRECTORY);
        char out[4096];
        const int length = directory ? directory(out, sizeof out) : -1;
        QVERIFY(QDir::setCurrent(working));
        handle.reset();
        QVERIFY(directory);
        QVERIFY(length > 0);
        // The loader keeps a relative name as it was given: the folder is the one it named when
        // the library was loaded, whatever the working folder is now.
        QCOMPARE(QDir::fromNativeSeparators(QString::fromUtf8(out, length)), absolute);
    }
};

QTEST_GUILESS_MAIN(TestModulePath)
#include "tst_module_path.moc"
