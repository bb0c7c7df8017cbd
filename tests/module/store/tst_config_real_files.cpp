// SPDX-License-Identifier: MIT
// INI files that other programs wrote, taken from the installed Debian packages at test time:
// "mpa-config set COPY audio_mode=1" on a copy adds the section "MPA Settings" and changes
// nothing else (empty lines aside: the store drops them and writes one before each section
// header), and a second save changes no byte. The files hold ";" and "#" comments, indented
// lines, keys of several words, a line longer than the store's line buffer and tab-indented
// keys. With CI set, a missing file fails (scripts/setup.sh installs its package).
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "require_tool.h"

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool isBlank(const QByteArray& line)
{
    return line.trimmed().isEmpty();
}

// The lines that are not blank. A line ends at "\n", "\r\n" or "\r", as the store reads it (the
// PHP ini files have a few "\r\n" lines among "\n" ones); the store writes "\n" alone.
QList<QByteArray> nonBlankLines(QByteArray text)
{
    text.replace("\r\n", "\n").replace('\r', '\n');
    QList<QByteArray> lines;
    for (const QByteArray& line : text.split('\n')) {
        if (!isBlank(line))
            lines << line;
    }
    return lines;
}

struct Run
{
    int code = -1;
    QString err;
};

Run mpaConfig(const QStringList& args)
{
    QProcess p;
    p.start(QString::fromLocal8Bit(qgetenv("QB_BUILD_DIR")) + "/bin/mpa-config", args);
    if (!p.waitForFinished(60000))
        return {};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2,
            QString::fromUtf8(p.readAllStandardError())};
}

// The section a save adds to a file that has none: the record loaded from such a file is all
// zeros, and audio_mode is set to 1.
QList<QByteArray> addedSection()
{
    QList<QByteArray> lines{"[MPA Settings]"};
    for (const char* key :
         {"audio_type", "audio_frequency", "audio_mode", "audio_layer", "psych_model",
          "audio_bitrate", "emphasis", "extension", "error_protection", "copyright", "original"}) {
        const QByteArray value = qstrcmp(key, "audio_mode") == 0 ? "1" : "0";
        lines << QByteArray(key).leftJustified(31, ' ') + " = " + value;
    }
    return lines;
}

// A git configuration as git itself writes it: tab-indented keys, subsections, values that git
// quotes because they hold "#" and ";".
bool makeGitConfig(const QString& folder, QString* path, QString* why)
{
    const QString git = QStandardPaths::findExecutable(QStringLiteral("git"));
    if (git.isEmpty()) {
        *why = QStringLiteral("git is not installed (package git)");
        return false;
    }
    const QString repo = folder + QStringLiteral("/repo");
    const QList<QStringList> calls = {
        {"init", "-q", repo},
        {"-C", repo, "config", "remote.origin.url", "http://host/page#anchor"},
        {"-C", repo, "config", "user.name", "A; B"},
        {"-C", repo, "config", "alias.lg", "log --graph --oneline"},
    };
    for (const QStringList& args : calls) {
        QProcess p;
        p.start(git, args);
        if (!p.waitForFinished(30000) || p.exitCode() != 0) {
            *why = QStringLiteral("git %1 failed").arg(args.join(' '));
            return false;
        }
    }
    *path = repo + QStringLiteral("/.git/config");
    return true;
}

} // namespace

class TestConfigRealFiles : public QObject
{
    Q_OBJECT

private slots:
    void saveAddsOnlyItsSection_data();
    void saveAddsOnlyItsSection();
};

void TestConfigRealFiles::saveAddsOnlyItsSection_data()
{
    QTest::addColumn<QString>("path"); // "git" for a configuration that git writes now
    QTest::addColumn<QString>("package");
    QTest::addColumn<QByteArray>("holds"); // a line start the file must have

    QTest::newRow("php.ini-production") << "/usr/lib/php/8.2/php.ini-production"
                                        << "php8.2-common" << QByteArray("; ");
    QTest::newRow("php.ini-development") << "/usr/lib/php/8.2/php.ini-development"
                                         << "php8.2-common" << QByteArray(";extension=");
    QTest::newRow("smb.conf") << "/usr/share/samba/smb.conf"
                              << "samba-common" << QByteArray("   server role = ");
    QTest::newRow("journald.conf") << "/etc/systemd/journald.conf"
                                   << "systemd" << QByteArray("#Storage=");
    QTest::newRow("logind.conf") << "/etc/systemd/logind.conf"
                                 << "systemd" << QByteArray("[");
    QTest::newRow("vim.desktop") << "/usr/share/applications/vim.desktop"
                                 << "vim-common" << QByteArray("Name[");
    QTest::newRow("display-im6.q16.desktop, a line longer than 511")
        << "/usr/share/applications/display-im6.q16.desktop"
        << "imagemagick-6.q16" << QByteArray("Comment[");
    QTest::newRow("git config") << "git"
                                << "git" << QByteArray("\turl = ");
}

void TestConfigRealFiles::saveAddsOnlyItsSection()
{
    QFETCH(QString, path);
    QFETCH(QString, package);
    QFETCH(QByteArray, holds);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString why;
    if (path == QLatin1String("git")) {
        if (!makeGitConfig(dir.path(), &path, &why))
            path.clear();
    } else if (!QFile::exists(path)) {
        why = QStringLiteral("%1 is missing (package %2)").arg(path, package);
        path.clear();
    }
    if (path.isEmpty())
        QB_MISSING_TOOL(why.toUtf8());

    const QByteArray original = readAll(path);
    QVERIFY(!original.isEmpty());
    QVERIFY2(original.startsWith(holds) || original.contains("\n" + holds),
             qPrintable(QStringLiteral("the file no longer holds a line starting \"%1\"")
                            .arg(QString::fromUtf8(holds))));
    if (path.endsWith(QLatin1String(".desktop")) && package.startsWith(QLatin1String("image"))) {
        bool longLine = false;
        for (const QByteArray& line : original.split('\n'))
            longLine = longLine || line.size() > 511;
        QVERIFY2(longLine, "the file no longer has a line longer than 511 characters");
    }

    const QString copy = dir.filePath(QStringLiteral("copy.ini"));
    QVERIFY(QFile::copy(path, copy));
    Run r = mpaConfig({"set", copy, "audio_mode=1"});
    QCOMPARE(r.code, 0);
    const QByteArray saved = readAll(copy);
    QCOMPARE(nonBlankLines(saved), nonBlankLines(original) + addedSection());

    r = mpaConfig({"set", copy, "audio_mode=1"});
    QCOMPARE(r.code, 0);
    QCOMPARE(readAll(copy), saved);
}

QTEST_GUILESS_MAIN(TestConfigRealFiles)
#include "tst_config_real_files.moc"
