// SPDX-License-Identifier: MIT
// The user's language from the environment of a session: LANGUAGE first, then LC_ALL,
// LC_MESSAGES and LANG, each in a process of its own (the toolkit reads them once per process).
#include <QProcess>
#include <QTest>

using Vars = QMap<QString, QString>;

// Each row runs user_language_probe as a child process with its own environment and compares the
// number it prints, so a value cached in one process cannot reach the next row.
class TestUserLanguage : public QObject
{
    Q_OBJECT

private slots:
    void userLanguage_data()
    {
        QTest::addColumn<Vars>("vars");
        QTest::addColumn<int>("language");
        QTest::newRow("LANG German") << Vars{{"LANG", "de_DE.UTF-8"}} << 7;
        QTest::newRow("LANG Austrian German") << Vars{{"LANG", "de_AT.UTF-8"}} << 7;
        QTest::newRow("LANG Japanese") << Vars{{"LANG", "ja_JP.UTF-8"}} << 17;
        QTest::newRow("LANG French") << Vars{{"LANG", "fr_FR.UTF-8"}} << 12;
        QTest::newRow("LANG C") << Vars{{"LANG", "C"}} << 0;
        // The variables in the precedence rows name different languages, so the number shows which
        // one won: here 7 means LC_ALL was used, 12 would mean LANG.
        QTest::newRow("LC_ALL over LANG")
            << Vars{{"LANG", "fr_FR.UTF-8"}, {"LC_ALL", "de_DE.UTF-8"}} << 7;
        QTest::newRow("LC_MESSAGES over LANG")
            << Vars{{"LANG", "de_DE.UTF-8"}, {"LC_MESSAGES", "ja_JP.UTF-8"}} << 17;
        QTest::newRow("LANG English") << Vars{{"LANG", "en_GB.UTF-8"}} << 9;
        QTest::newRow("LANG without a number here is neutral")
            << Vars{{"LANG", "es_ES.UTF-8"}} << 0;
        QTest::newRow("LANG without codeset") << Vars{{"LANG", "ja_JP"}} << 17;
        QTest::newRow("nothing set is neutral") << Vars{} << 0;
        QTest::newRow("LC_ALL over LC_MESSAGES")
            << Vars{{"LC_MESSAGES", "ja_JP.UTF-8"}, {"LC_ALL", "de_DE.UTF-8"}} << 7;
        QTest::newRow("LANGUAGE over LC_ALL")
            << Vars{{"LC_ALL", "de_DE.UTF-8"}, {"LANGUAGE", "ja_JP"}} << 17;
        // The number tells the entries apart: 7 is the first, de; 17 would be the second, ja; 12
        // would mean LANG was read instead.
        QTest::newRow("LANGUAGE list: its first entry")
            << Vars{{"LANG", "fr_FR.UTF-8"}, {"LANGUAGE", "de:ja:en"}} << 7;
        QTest::newRow("empty LANGUAGE falls back to LANG")
            << Vars{{"LANG", "ja_JP.UTF-8"}, {"LANGUAGE", ""}} << 17;
        QTest::newRow("empty LC_ALL falls back to LANG")
            << Vars{{"LANG", "de_DE.UTF-8"}, {"LC_ALL", ""}} << 7;
    }
    void userLanguage()
    {
        QFETCH(Vars, vars);
        QFETCH(int, language);
        // Starts from the full environment so that the child keeps everything else it may need to
        // run.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // An inherited value would override the row's own: with LC_ALL left over from the session,
        // the rows that set only LANG would test the wrong variable.
        for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"})
            env.remove(QString::fromLatin1(name));
        // An empty value is inserted as well, so the child sees that variable set but empty,
        // unlike one the row leaves out.
        for (auto it = vars.begin(); it != vars.end(); ++it)
            env.insert(it.key(), it.value());
        QProcess probe;
        probe.setProcessEnvironment(env);
        probe.start(qEnvironmentVariable("QB_BUILD_DIR") + "/tests/user_language_probe");
        // False when the probe could not be started or is still running after 60 seconds.
        QVERIFY(probe.waitForFinished(60000));
        QCOMPARE(probe.exitCode(), 0);
        QCOMPARE(probe.readAllStandardOutput().trimmed().toInt(), language);
    }
};

QTEST_GUILESS_MAIN(TestUserLanguage)
#include "tst_user_language.moc"
