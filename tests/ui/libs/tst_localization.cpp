// SPDX-License-Identifier: MIT
// Localization: the format-argument guard and the folders searched, in this process; where the
// translation and the localization library are taken from for a user's language, and what a run
// leaves bound, in child processes (the toolkit reads the language once per process). The user's
// language itself is tested with the platform layer (tests/ui/platform/tst_user_language.cpp).
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLibraryInfo>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include "build_files.h"
#include "localization.h"
#include "module_path.h"
#include "user_language.h"

namespace {

// Checks two sides of localization: helper functions called directly in the test process, and
// complete set-ups run in a child process. For the latter a case fills temporary folders with
// translations and libraries copied from the build tree, builds a language environment, and passes
// both to runProbe, which turns the child's output into one JSON object per run. QB_BUILD_DIR must
// name the build tree, since the probe, the libraries and the translations are found below it. The
// test process itself must not bind a localization library, because one case depends on finding
// none.
QString buildDir()
{
    return QString::fromLocal8Bit(qgetenv("QB_BUILD_DIR"));
}

// The probe takes the user's language from its environment (LANG), as a Linux session gives
// it; on Windows the language is the account's (GetUserDefaultLangID), which no environment
// of a child process changes.
bool languageFromEnvironment()
{
    return QSysInfo::kernelType() != QLatin1String("winnt");
}

// Restores the application's library folders.
struct LibraryPathsGuard
{
    // The initializer takes the list when the guard is made, so the guard must be declared before
    // the first setLibraryPaths call. A failed comparison returns early, and the destructor
    // restores the list then too.
    QStringList saved = QCoreApplication::libraryPaths();
    ~LibraryPathsGuard() { QCoreApplication::setLibraryPaths(saved); }
};

QProcessEnvironment languageEnvironment(const QMap<QString, QString>& vars)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The other three variables can outrank LANG, so a tester's own LC_ALL would otherwise decide
    // the language instead of the LANG value in vars.
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"})
        env.remove(QString::fromLatin1(name));
    for (auto it = vars.begin(); it != vars.end(); ++it)
        env.insert(it.key(), it.value());
    return env;
}

// The probe's two runs, one JSON object each.
QList<QJsonObject> runProbe(const QProcessEnvironment& env, const QStringList& folders)
{
    QProcess probe;
    probe.setProcessEnvironment(env);
    probe.start(buildDir() + "/tests/localization_probe", folders);
    QList<QJsonObject> runs;
    // An empty list stands for failure, so callers compare the size with 2 before they index or
    // loop; a loop over an empty list would pass without checking anything.
    if (!probe.waitForFinished(60000) || probe.exitCode() != 0) {
        qWarning() << probe.readAllStandardError();
        return runs;
    }
    for (const QByteArray& line : probe.readAllStandardOutput().split('\n')) {
        const QJsonDocument doc = QJsonDocument::fromJson(line);
        // The output ends with a newline, so split yields an empty last piece, which parses to a
        // null document and is dropped here.
        if (doc.isObject())
            runs << doc.object();
    }
    return runs;
}

bool copyInto(const QString& file, const QString& folder)
{
    return QFile::copy(file, QDir(folder).filePath(QFileInfo(file).fileName()));
}

const QString realLibrary = QStringLiteral("/lib/gui_mpa_localize" QB_LIBRARY_SUFFIX);
const QString standInLibrary =
    QStringLiteral("/tests/localize_double/gui_mpa_localize" QB_LIBRARY_SUFFIX);

} // namespace

class TestLocalization : public QObject
{
    Q_OBJECT

private slots:
    void formatArguments_data()
    {
        QTest::addColumn<QString>("original");
        QTest::addColumn<QString>("translated");
        QTest::addColumn<bool>("same");
        QTest::newRow("other words, same conversions") << "%s needs %d Hz"
                                                       << "%s braucht %d Hz" << true;
        QTest::newRow("no conversions") << "No settings"
                                        << "Keine Einstellungen" << true;
        // "%%" prints a percent sign and takes no argument, so both texts take two ints.
        QTest::newRow("literal percent signs ignored") << "%d%% of %d"
                                                       << "%d von %d (%%)" << true;
        QTest::newRow("width and flags may differ") << "%d kbit/s"
                                                    << "%-5d kbit/s" << true;
        // printf takes its arguments by position, so the swapped text would read the number as a
        // string pointer.
        QTest::newRow("order swapped") << "%s needs %d"
                                       << "%d braucht %s" << false;
        // Refused although printf would ignore the surplus argument: the guard wants equal lists,
        // not merely enough arguments.
        QTest::newRow("one dropped") << "%d or %d bytes"
                                     << "%d Byte" << false;
        QTest::newRow("one added") << "%d bytes"
                                   << "%d Byte, %s" << false;
        // A star reads its width from an extra int argument, so "%*d" takes two where the original
        // passes one.
        QTest::newRow("star width takes an argument") << "%d"
                                                      << "%*d" << false;
        QTest::newRow("length modifier differs") << "%d"
                                                 << "%ld" << false;
        QTest::newRow("ends inside a conversion") << "%d"
                                                  << "%d %" << false;
    }
    void formatArguments()
    {
        QFETCH(QString, original);
        QFETCH(QString, translated);
        QFETCH(bool, same);
        QCOMPARE(
            sameFormatArguments(original.toUtf8().constData(), translated.toUtf8().constData()),
            same);
    }

    void languageNumbersAndNames()
    {
        QCOMPARE(primaryLanguageOf(QLocale::German), uint8_t(7));
        QCOMPARE(primaryLanguageOf(QLocale::Japanese), uint8_t(17));
        QCOMPARE(primaryLanguageOf(QLocale::French), uint8_t(12));
        QCOMPARE(translationBaseName(7), QStringLiteral("gui_mpa_de"));
        QCOMPARE(translationBaseName(17), QStringLiteral("gui_mpa_jp"));
        // An empty name means that there is no translation to look for; 12 is French, as above.
        QVERIFY(translationBaseName(9).isEmpty());
        QVERIFY(translationBaseName(12).isEmpty());
    }

    void nothingBoundLeavesFormats()
    {
        // The comparisons below rest on this: a bound library could translate the format.
        QVERIFY(!boundConvertStr());
        const char* format = "Frame size %d bytes";
        QCOMPARE(localizeMessageFormat(format), format);
        QCOMPARE(localizeMessageFormat(nullptr), static_cast<const char*>(nullptr));
    }

    void moduleFolderSearchedLastAndOnce()
    {
        LibraryPathsGuard guard;
        QTemporaryDir other;
        QVERIFY(other.isValid());
        const QString own = moduleDirectory();
        QVERIFY(!own.isEmpty());
        QCOMPARE(QDir(own), QDir(QCoreApplication::applicationDirPath()));

        QCoreApplication::setLibraryPaths({other.path()});
        QCOMPARE(translationSearchFolders(), QStringList({other.path(), own}));
        // The module's folder keeps the place it has in the list and is not appended a second
        // time; only when it is absent, as above, does it come last.
        QCoreApplication::setLibraryPaths({own, other.path()});
        QCOMPARE(translationSearchFolders(), QStringList({own, other.path()}));
    }

    void translationFromTheSecondFolder_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("qm");
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QString>("frameSize");
        QTest::addColumn<QString>("toolkitQm");
        QTest::addColumn<QString>("toolkitCancel");
        QTest::newRow("German") << "de_DE.UTF-8"
                                << "gui_mpa_de.qm"
                                << "&Vorgabe:"
                                << "Framegröße %d Byte"
                                << "qtbase_de.qm"
                                << "Abbrechen";
        // The module's file says jp where Qt's says ja, so one suffix cannot serve both names.
        QTest::newRow("Japanese uses jp") << "ja_JP.UTF-8"
                                          << "gui_mpa_jp.qm"
                                          << "プリセット(&P)："
                                          << "フレームサイズ %d バイト"
                                          << "qtbase_ja.qm"
                                          << "キャンセル";
    }
    void translationFromTheSecondFolder()
    {
        if (!languageFromEnvironment())
            QSKIP("the user's language does not follow a child's environment here");
        // The first folder has a localization library but no translation: it is not used.
        QFETCH(QString, lang);
        QFETCH(QString, qm);
        QFETCH(QString, preset);
        QFETCH(QString, frameSize);
        QFETCH(QString, toolkitQm);
        QFETCH(QString, toolkitCancel);
        // The toolkit's own texts follow when the system has Qt's translations.
        const bool haveToolkitTranslation =
            QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + '/' + toolkitQm);
        QTemporaryDir first;
        QTemporaryDir second;
        QVERIFY(first.isValid() && second.isValid());
        // Both folders get the same library, so the translation file alone sets them apart and
        // only the reported path shows which copy was used.
        QVERIFY(copyInto(buildDir() + realLibrary, first.path()));
        QVERIFY(copyInto(buildDir() + realLibrary, second.path()));
        QVERIFY(copyInto(buildDir() + "/lib/" + qm, second.path()));
        const QString secondLibrary =
            QDir(second.path()).filePath("gui_mpa_localize" QB_LIBRARY_SUFFIX);

        const QList<QJsonObject> runs =
            runProbe(languageEnvironment({{"LANG", lang}}), {first.path(), second.path()});
        QCOMPARE(runs.size(), 2);
        for (const QJsonObject& run : runs) {
            // Each run loads and installs the translation anew and binds the library again.
            QCOMPARE(run["preset"].toString(), preset);
            if (haveToolkitTranslation)
                QCOMPARE(run["toolkitCancel"].toString(), toolkitCancel);
            QCOMPARE(run["folder"].toString(), second.path());
            QCOMPARE(run["library"].toString(), secondLibrary);
            // The probe looks for loaded copies in both folders, so a single entry shows that the
            // first folder's library is not loaded at all. In the second run the copy from the
            // first is still loaded, and the same path keeps the list at one.
            QCOMPARE(run["loaded"].toArray(), QJsonArray({secondLibrary}));
            QCOMPARE(run["frameSize"].toString(), frameSize);
            // Forgetting the handle neither unloads the library nor unbinds the conversion.
            QVERIFY(run["libraryAfterRelease"].toString().isEmpty());
            QCOMPARE(run["frameSizeAfterRelease"].toString(), frameSize);
        }
    }

    void otherLanguagesOpenNothing_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::newRow("French") << "fr_FR.UTF-8";
        QTest::newRow("English") << "en_GB.UTF-8";
    }
    void otherLanguagesOpenNothing()
    {
        QFETCH(QString, lang);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        // The library and both translations are present, so finding nothing bound must come from
        // the language and not from a missing file.
        QVERIFY(copyInto(buildDir() + realLibrary, folder.path()));
        for (const char* qm : {"/lib/gui_mpa_de.qm", "/lib/gui_mpa_jp.qm"})
            QVERIFY(copyInto(buildDir() + qm, folder.path()));

        const QList<QJsonObject> runs =
            runProbe(languageEnvironment({{"LANG", lang}}), {folder.path()});
        QCOMPARE(runs.size(), 2);
        for (const QJsonObject& run : runs) {
            // The translator object exists even without a translation; being empty, it translates
            // nothing and the dialog keeps its source text.
            QVERIFY(run["translatorMade"].toBool());
            QVERIFY(run["translatorEmpty"].toBool());
            QCOMPARE(run["preset"].toString(), QStringLiteral("&Preset:"));
            QVERIFY(run["folder"].toString().isEmpty());
            QVERIFY(run["library"].toString().isEmpty());
            QVERIFY(run["loaded"].toArray().isEmpty());
            QCOMPARE(run["frameSize"].toString(), QStringLiteral("Frame size %d bytes"));
        }
    }

    void translationWithoutLibraryStillTranslatesTheDialog()
    {
        if (!languageFromEnvironment())
            QSKIP("the user's language does not follow a child's environment here");
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QVERIFY(copyInto(buildDir() + "/lib/gui_mpa_de.qm", folder.path()));
        const QList<QJsonObject> runs =
            runProbe(languageEnvironment({{"LANG", "de_DE.UTF-8"}}), {folder.path()});
        QCOMPARE(runs.size(), 2);
        QCOMPARE(runs[1]["preset"].toString(), QStringLiteral("&Vorgabe:"));
        // Message formats are translated through the library, so without it this one stays English
        // while the dialog is German.
        QCOMPARE(runs[1]["frameSize"].toString(), QStringLiteral("Frame size %d bytes"));
    }

    void libraryLanguageAndArgumentGuard_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("qm");
        QTest::addColumn<QString>("layer");
        QTest::newRow("German sets 7") << "de_DE.UTF-8"
                                       << "gui_mpa_de.qm"
                                       << "stand-in Layer %d";
        QTest::newRow("Japanese sets 17") << "ja_JP.UTF-8"
                                          << "gui_mpa_jp.qm"
                                          << "stand-in layer %d (17)";
    }
    void libraryLanguageAndArgumentGuard()
    {
        if (!languageFromEnvironment())
            QSKIP("the user's language does not follow a child's environment here");
        // A stand-in library: the language number it is given shows in its answer, and its
        // translation that takes other arguments than the format is not used.
        QFETCH(QString, lang);
        QFETCH(QString, qm);
        QFETCH(QString, layer);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QVERIFY(copyInto(buildDir() + standInLibrary, folder.path()));
        QVERIFY(copyInto(buildDir() + "/lib/" + qm, folder.path()));
        const QList<QJsonObject> runs =
            runProbe(languageEnvironment({{"LANG", lang}}), {folder.path()});
        QCOMPARE(runs.size(), 2);
        QCOMPARE(runs[0]["layer"].toString(), layer);
        QCOMPARE(runs[0]["frameSize"].toString(), QStringLiteral("Frame size %d bytes"));
    }
};

// Provides a QCoreApplication, which the library path calls need, without requiring a display. The
// .moc include brings in the code that Q_OBJECT needs for a class declared in a .cpp file.
QTEST_GUILESS_MAIN(TestLocalization)
#include "tst_localization.moc"
