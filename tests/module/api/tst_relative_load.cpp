// SPDX-License-Identifier: MIT
// A host that loads the module by a relative name and then changes its working folder: the
// dialog entry still finds the dialog library beside the module. Its own process, so that the
// module's first load is the relative one.
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <cstring>

#include "build_files.h"
#include "dynlib.h"
#include "qb_config_mpa.h"

class TestRelativeLoad : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void dialogLibraryFoundAfterTheWorkingFolderChanged();
};

void TestRelativeLoad::dialogLibraryFoundAfterTheWorkingFolderChanged()
{
    const QString build = qEnvironmentVariable("QB_BUILD_DIR");
    const std::string uiPath =
        QFile::encodeName(build + "/lib/qb_config_mpa_ui" QB_LIBRARY_SUFFIX).toStdString();
    QVERIFY2(!qb::dynlib::isLoaded(uiPath), "loaded before the test");

    const QString working = QDir::currentPath();
    QVERIFY(QDir::setCurrent(build));
    std::string why;
    qb::dynlib::Library module = qb::dynlib::open("./lib/qb_config_mpa" QB_LIBRARY_SUFFIX, &why);
    QTemporaryDir elsewhere;
    QVERIFY(QDir::setCurrent(elsewhere.path()));
    QVERIFY2(module, why.c_str());
    auto getApi = qb::dynlib::symbol<MPAConfigGetAPIExtFn>(module, "MPAConfigGetAPIExt");
    QVERIFY(getApi);
    auto dialog = reinterpret_cast<MPAConfigDialogFn>(getApi(MPA_ENTRY_DIALOG));
    QVERIFY(dialog);

    // A platform that cannot start: the dialog library is loaded, then answers that nothing was
    // shown, without a window to wait for.
    qputenv("QT_QPA_PLATFORM", "nosuchplugin");
    MPASettings settings;
    std::memset(&settings, 0, sizeof settings);
    QCOMPARE(dialog(&settings, BasicPageFlag, nullptr), MPA_DIALOG_NOT_SHOWN);
    QVERIFY2(qb::dynlib::isLoaded(uiPath),
             "the dialog library was looked for in the new working folder");

    QVERIFY(QDir::setCurrent(working));
}

QTEST_GUILESS_MAIN(TestRelativeLoad)
#include "tst_relative_load.moc"
