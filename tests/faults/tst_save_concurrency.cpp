// SPDX-License-Identifier: MIT
// Writers at the same time: processes that each change their own key of one file with
// mpa-config set (a read-modify-write under the file's lock), and threads of one host saving
// through the module at once.
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <iterator>
#include <thread>
#include <vector>

#include "fault_support.h"
#include "module_host.h"

namespace {

const char* const kKeys[] = {"audio_type",  "audio_frequency", "audio_mode", "audio_layer",
                             "psych_model", "audio_bitrate",   "emphasis",   "extension"};

// The value of key in the file's "MPA Settings" section, as mpa-config show prints it.
int valueIn(const QByteArray& file, const char* key)
{
    for (const QByteArray& line : file.split('\n')) {
        const QList<QByteArray> parts = line.split('=');
        if (parts.size() == 2 && parts[0].trimmed() == key)
            return parts[1].trimmed().toInt();
    }
    return -1;
}

} // namespace

class TestSaveConcurrency : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY2(module_.isValid(), qPrintable(module_.error())); }

    // Eight processes, each running mpa-config set F own_key=N for N = 1..rounds: every one
    // answers 0 every time, and every key ends at its writer's last value (none lost to another
    // writer's save of what it had read before).
    void setsOfEightProcessesLoseNothing_data()
    {
        QTest::addColumn<int>("rounds");
        QTest::addColumn<bool>("existing");
        QTest::newRow("100 sets each into an existing file") << 100 << true;
        QTest::newRow("40 sets each, the first of them making the file") << 40 << false;
    }
    void setsOfEightProcessesLoseNothing()
    {
        QFETCH(int, rounds);
        QFETCH(bool, existing);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("shared.cfg"));
        if (existing)
            QVERIFY(writeFile(path, "# shared\n[Other]\nkept = yes\n"));
        std::vector<std::unique_ptr<QProcess>> writers;
        writers.reserve(std::size(kKeys));
        for (const char* key : kKeys) {
            auto p = std::make_unique<QProcess>();
            p->setProcessChannelMode(QProcess::MergedChannels);
            const QString loop =
                QStringLiteral("for n in $(seq 1 %1); do \"$0\" set \"$1\" %2=$n || exit 1; done")
                    .arg(rounds)
                    .arg(QLatin1String(key));
            p->start(QStringLiteral("bash"), {"-c", loop, buildProgram("mpa-config"), path});
            writers.push_back(std::move(p));
        }
        for (auto& p : writers) {
            QVERIFY(p->waitForFinished(300000));
            QVERIFY2(p->exitCode() == 0, p->readAll().constData());
        }
        const QByteArray file = fileBytes(path);
        for (const char* key : kKeys)
            QVERIFY2(valueIn(file, key) == rounds, qPrintable(QString::fromUtf8(file)));
        if (existing)
            QVERIFY(file.contains("\nkept = yes\n"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("shared.cfg")});
    }

    // Threads of one host save at once, some into one file, some into files of their own in the
    // same folder: every save answers 0, every file is whole, and no temporary or lock file
    // stays.
    void threadsOfOneHostSaveAtOnce()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        constexpr int Threads = 6;
        constexpr int Saves = 150;
        std::atomic<int> failures{0};
        std::vector<std::thread> threads;
        threads.reserve(Threads);
        for (int t = 0; t < Threads; ++t) {
            threads.emplace_back([&, t] {
                // Threads 0 to 2 share one file; the others have one each.
                const QByteArray name = QFile::encodeName(dir.filePath(
                    t < 3 ? QStringLiteral("shared.cfg") : QStringLiteral("own%1.cfg").arg(t)));
                for (int i = 0; i < Saves; ++i) {
                    MPASettings record;
                    std::memset(&record, 0, sizeof record);
                    record.audio_bitrate = t * 1000 + i;
                    if (module_.save(&record, name.constData()) != MPA_RESULT_OK)
                        ++failures;
                }
            });
        }
        for (std::thread& t : threads)
            t.join();
        QCOMPARE(failures.load(), 0);
        const QByteArray shared = fileBytes(dir.filePath(QStringLiteral("shared.cfg")));
        const int last = valueIn(shared, "audio_bitrate");
        QVERIFY2(last == Saves - 1 || last == 1000 + Saves - 1 || last == 2000 + Saves - 1,
                 shared.constData());
        QCOMPARE(shared.count("audio_bitrate"), 1);
        QStringList expected{QStringLiteral("shared.cfg")};
        for (int t = 3; t < Threads; ++t) {
            expected << QStringLiteral("own%1.cfg").arg(t);
            QCOMPARE(valueIn(fileBytes(dir.filePath(expected.last())), "audio_bitrate"),
                     t * 1000 + Saves - 1);
        }
        expected.sort();
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);
    }

private:
    ModuleHost module_;
};

QTEST_GUILESS_MAIN(TestSaveConcurrency)
#include "tst_save_concurrency.moc"
