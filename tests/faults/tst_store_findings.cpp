// SPDX-License-Identifier: MIT
// Regressions of what fuzzing the configuration store found, each at the smallest call that
// shows it.
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "config_line.h"
#include "config_value.h"
#include "file_save.h"
#include "line_ends.h"

namespace {

#ifndef Q_OS_WIN
// A stream whose read() gives limit bytes of text and then fails, as a bad disk block does
// (through glibc's fopencookie).
struct FailingSource
{
    const char* text;
    std::size_t limit;
    std::size_t at;
};

ssize_t readFailing(void* cookie, char* buffer, std::size_t size)
{
    auto* source = static_cast<FailingSource*>(cookie);
    if (source->at >= source->limit) {
        errno = EIO;
        return -1;
    }
    const std::size_t n = std::min(size, source->limit - source->at);
    std::memcpy(buffer, source->text + source->at, n);
    source->at += n;
    return static_cast<ssize_t>(n);
}
#endif

ConfigLine* readText(const QTemporaryDir& dir, const QByteArray& text)
{
    const QString path = dir.filePath("lines.cfg");
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size())
        return nullptr;
    f.close();
    return cfgReadFile(QFile::encodeName(path).constData());
}

// Frees a list however the test leaves.
struct Lines
{
    ConfigLine* first;
    ~Lines() { cfgFreeLines(first); }
};

} // namespace

class TestStoreFindings : public QObject
{
    Q_OBJECT

private slots:
    // A "str" scalar is saved from the text that data points to. The store once read the first
    // bytes of that text as a pointer to the text, which overran a short text and wrote garbage.
    void strScalarSaveTakesTheTextItself_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("short literal") << QByteArray("text");
        QTest::newRow("empty") << QByteArray("");
        QTest::newRow("blanks inside") << QByteArray("a b  c");
        QTest::newRow("longer than a value's room is cut") << QByteArray(600, 'x');
    }
    void strScalarSaveTakesTheTextItself()
    {
        QFETCH(QByteArray, text);
        Lines lines{cfgReadFile("/nonexistent/qb_store_findings.cfg")};
        // A heap copy of exactly the text's length, so that a read past it is an overrun the
        // sanitizer build reports.
        QScopedArrayPointer<char> copy(new char[size_t(text.size()) + 1]);
        std::memcpy(copy.data(), text.constData(), size_t(text.size()) + 1);
        QCOMPARE(cfgValue(lines.first, "save", "Sec", "name", "str", copy.data(), nullptr), 0);
        const char* stored = cfgFindValue(lines.first, "Sec", "name");
        QVERIFY(stored != nullptr);
        QCOMPARE(QByteArray(stored), text.left(kCfgFieldSize - 1));

        // And it loads back as a pointer to the value text in the list.
        const char* loaded = nullptr;
        QCOMPARE(cfgValue(lines.first, "load", "Sec", "name", "str", &loaded, nullptr), 0);
        QCOMPARE(loaded, stored);
    }

    // Files whose rewrites once did not settle at the first: a key beginning with "[" came back
    // as a section header, a value of 255 characters lost its last one, and a key line that the
    // writer made longer than the reader's line came back as two lines. Each is now given back
    // as it was read, and set lines of any length read back whole.
    void rewriteGivesBackTheFile_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("setValue"); // set as "S"/"k" when not null
        QTest::addColumn<QByteArray>("output");

        const QByteArray v255(255, 'v');
        const QByteArray v511(511, 'v');
        const QByteArray c511(511, 'c');
        QTest::newRow("lone [") << QByteArray("[\n") << QByteArray() << QByteArray("[\n");
        QTest::newRow("[ before a section")
            << QByteArray("[S]\n[\nk=1\n") << QByteArray() << QByteArray("\n[S]\n[\nk=1\n");
        QTest::newRow("value of 255 characters")
            << QByteArray("[S]\nk=" + v255 + "\n") << QByteArray()
            << QByteArray("\n[S]\nk=" + v255 + "\n");
        QTest::newRow("set value of 511 characters with a comment of 511")
            << QByteArray("[S]\nk=1 #" + c511 + "\n") << v511
            << QByteArray("\n[S]\nk" + QByteArray(30, ' ') + " = " + v511 + " #" + c511 + "\n");
    }
    void rewriteGivesBackTheFile()
    {
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, setValue);
        QFETCH(QByteArray, output);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QByteArray path = QFile::encodeName(dir.filePath("findings.cfg"));
        QByteArray text = input;
        for (int pass = 0; pass < 2; ++pass) {
            QFile in(QFile::decodeName(path));
            QVERIFY(in.open(QIODevice::WriteOnly));
            in.write(text);
            in.close();
            ConfigLine* lines = cfgReadFile(path.constData());
            if (!setValue.isNull())
                cfgSetValue(lines, "S", "k", setValue.constData());
            QCOMPARE(cfgWriteFile(lines, path.constData(), 1), 0);
            QVERIFY(in.open(QIODevice::ReadOnly));
            text = in.readAll();
            QCOMPARE(writtenLines(text), output);
        }
    }

    // A comment or another unrecognised line whose text equals the key asked for was found, and
    // its empty value answered; a set then wrote into that line, which the writer gives back as
    // its text alone, so the set was lost. Only key lines are found and set.
    void onlyKeyLinesAreFoundOrSet_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("comment line") << QByteArray("#note");
        QTest::newRow("ini comment") << QByteArray(";note");
        QTest::newRow("line of several words") << QByteArray("two words");
        QTest::newRow("line that starts with =") << QByteArray("=x");
    }
    void onlyKeyLinesAreFoundOrSet()
    {
        QFETCH(QByteArray, line);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        Lines lines{readText(dir, "[S]\n" + line + "\n")};
        QVERIFY(lines.first);
        QCOMPARE(cfgFindValue(lines.first, "S", line.constData()), nullptr);
        int32_t number = -1;
        QCOMPARE(cfgValue(lines.first, "load", "S", line.constData(), "int", &number, nullptr), 1);
        QCOMPARE(number, -1);

        cfgSetValue(lines.first, "S", line.constData(), "5");
        const QByteArray path = QFile::encodeName(dir.filePath("out.cfg"));
        QCOMPARE(cfgWriteFile(lines.first, path.constData(), 0), 0);
        lines.first = nullptr;
        QFile out(QFile::decodeName(path));
        QVERIFY(out.open(QIODevice::ReadOnly));
        // The line stays as it was, and the set made a line of its own.
        QCOMPARE(writtenLines(out.readAll()), "\n[S]\n" + line + "\n" + line + "=5\n");
    }

    // A read error is not the end of the file: cfgReadLine stops, and ferror tells it from the
    // end (the save path, which must not take the lines read so far for the file, asks it).
    void readErrorIsNotTheEnd()
    {
#ifdef Q_OS_WIN
        QSKIP("the C runtime of Windows has no stream with a read function of one's own");
#else
        const char text[] = "first line\nsecond line\n";
        FailingSource source{text, 14, 0};
        cookie_io_functions_t io{readFailing, nullptr, nullptr, nullptr};
        std::FILE* file = fopencookie(&source, "r", io);
        QVERIFY(file);
        char buffer[64];
        QVERIFY(cfgReadLine(buffer, sizeof buffer, file));
        QCOMPARE(QByteArray(buffer), QByteArray("first line\n"));
        QVERIFY(!std::ferror(file));
        QVERIFY(cfgReadLine(buffer, sizeof buffer, file)); // "sec", then the failure
        QVERIFY(std::ferror(file));
        std::fclose(file);
#endif
    }

    // Two threads draw temporary names at once: no name comes twice. The counter behind them
    // was once a plain variable, incremented by both threads without care.
    void temporaryNamesOfTwoThreadsDiffer()
    {
        constexpr int PerThread = 50000;
        std::vector<std::string> names[2];
        std::vector<std::thread> threads;
        threads.reserve(2);
        for (auto& list : names) {
            threads.emplace_back([&list] {
                list.reserve(PerThread);
                char name[qb::files::kNameRoom];
                for (int i = 0; i < PerThread; ++i) {
                    if (qb::files::temporaryName("settings.cfg", name, sizeof name) == 0)
                        list.emplace_back(name);
                }
            });
        }
        for (std::thread& t : threads)
            t.join();
        std::set<std::string> all(names[0].begin(), names[0].end());
        all.insert(names[1].begin(), names[1].end());
        QCOMPARE(int(all.size()), 2 * PerThread);
        long pid = 0;
        QVERIFY(qb::files::isTemporaryNameOf(names[0].front().c_str(), "settings.cfg", &pid));
        QCOMPARE(pid, long(getpid()));
    }
};

QTEST_APPLESS_MAIN(TestStoreFindings)
#include "tst_store_findings.moc"
