// SPDX-License-Identifier: MIT
// A host that loads the module by a relative name and then changes its working folder: the
// dialog entry still finds the dialog library beside the module. Its own process, so that the
// module's first load is the relative one.
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <cstring>
#include <dlfcn.h>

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
    const QByteArray uiPath = QFile::encodeName(build + "/lib/qb_config_mpa_ui.so");
    QVERIFY2(!dlopen(uiPath.constData(), RTLD_NOW | RTLD_NOLOAD), "loaded before the test");

    const QString working = QDir::currentPath();
    QVERIFY(QDir::setCurrent(build));
    void* module = dlopen("./lib/qb_config_mpa.so", RTLD_NOW | RTLD_LOCAL);
    QTemporaryDir elsewhere;
    QVERIFY(QDir::setCurrent(elsewhere.path()));
    QVERIFY2(module, dlerror());
    auto getApi = reinterpret_cast<MPAConfigGetAPIExtFn>(dlsym(module, "MPAConfigGetAPIExt"));
    QVERIFY(getApi);
    auto dialog = reinterpret_cast<MPAConfigDialogFn>(getApi(MPA_ENTRY_DIALOG));
    QVERIFY(dialog);

    // A platform that cannot start: the dialog library is loaded, then answers that nothing was
    // shown, without a window to wait for.
    qputenv("QT_QPA_PLATFORM", "nosuchplugin");
    MPASettings settings;
    std::memset(&settings, 0, sizeof settings);
    QCOMPARE(dialog(&settings, BasicPageFlag, nullptr), MPA_DIALOG_NOT_SHOWN);
    void* ui = dlopen(uiPath.constData(), RTLD_NOW | RTLD_NOLOAD);
    QVERIFY2(ui, "the dialog library was looked for in the new working folder");
    dlclose(ui);

    QVERIFY(QDir::setCurrent(working));
    dlclose(module);
}

QTEST_GUILESS_MAIN(TestRelativeLoad)
#include "tst_relative_load.moc"
