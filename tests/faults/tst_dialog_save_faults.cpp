// SPDX-License-Identifier: MIT
// Saving from the dialog when the file cannot be completed: the old file stays byte-identical,
// the info window shows an error line in the error colour that says the file was not saved, and
// no message box of the module's own appears. The dialog runs under this test's application
// object (HostApplicationFlag); a driver answers its file dialog and its overwrite question and
// makes the fault happen between the question and the save.
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

#include "fault_support.h"
#include "module_host.h"

namespace {

const QByteArray kOldFile = "# kept when a save from the dialog fails\n"
                            "[MPA Settings]\n"
                            "audio_type                      = 4\n"
                            "audio_frequency                 = 48000\n"
                            "audio_mode                      = 1\n"
                            "audio_layer                     = 2\n"
                            "audio_bitrate                   = 11\n"
                            "# a comment after the keys\n";

// One line of the info window with its colour.
struct InfoLine
{
    QString text;
    QColor colour;
};

QList<InfoLine> infoLines(const QTextEdit* log)
{
    QList<InfoLine> lines;
    for (QTextBlock b = log->document()->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().isValid())
                lines.append(
                    {it.fragment().text(), it.fragment().charFormat().foreground().color()});
    return lines;
}

bool visibleMessageBox()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QMessageBox*>(w) && w->isVisible())
            return true;
    return false;
}

// Walks the dialog through Save: the Save button, the file dialog (the file name), the overwrite
// question (the fault, then Yes), and back in the dialog the info window's lines; then Cancel.
class SaveDriver : public QObject
{
public:
    SaveDriver(QString path, std::function<void()> fault, std::function<void()> after)
        : m_path(std::move(path)), m_fault(std::move(fault)), m_after(std::move(after))
    {
        connect(&m_timer, &QTimer::timeout, this, [this] { step(); });
        m_timer.start(5);
    }

    QList<InfoLine> lines;
    bool messageBoxAfterSave = false;
    bool sawQuestion = false;
    int state = 0;

private:
    void step()
    {
        QWidget* modal = QApplication::activeModalWidget();
        switch (state) {
        case 0: // the main dialog is up: press Save
            if (auto* save = modal ? modal->findChild<QPushButton*>(QStringLiteral("buttonSave"))
                                   : nullptr) {
                m_main = modal;
                // Connected after the dialog's own slot, so this runs once that slot (the whole
                // save) has returned, even if the save lets events through on the way.
                connect(save, &QAbstractButton::clicked, this, [this] { m_saveReturned = true; });
                QMetaObject::invokeMethod(save, "click", Qt::QueuedConnection);
                state = 1;
            }
            break;
        case 1: // the file dialog: the name, then accept
            if (auto* fd = qobject_cast<QFileDialog*>(modal)) {
                fd->selectFile(m_path);
                QMetaObject::invokeMethod(fd, "accept", Qt::QueuedConnection);
                state = 2;
            }
            break;
        case 2: // the overwrite question: the fault happens now, then Yes
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                sawQuestion = true;
                m_fault();
                QMetaObject::invokeMethod(box->button(QMessageBox::Yes), "click",
                                          Qt::QueuedConnection);
                state = 3;
            }
            break;
        case 3: // back in the dialog after the save
            if (m_saveReturned && modal == m_main) {
                m_after();
                messageBoxAfterSave = visibleMessageBox();
                if (auto* log = m_main->findChild<QTextEdit*>(QStringLiteral("errorLog")))
                    lines = infoLines(log);
                auto* cancel = m_main->findChild<QPushButton*>(QStringLiteral("buttonCancel"));
                if (cancel)
                    QMetaObject::invokeMethod(cancel, "click", Qt::QueuedConnection);
                else
                    QMetaObject::invokeMethod(m_main, "reject", Qt::QueuedConnection);
                state = 4;
                m_timer.stop();
            }
            break;
        default:
            break;
        }
    }

    QString m_path;
    std::function<void()> m_fault;
    std::function<void()> m_after;
    QPointer<QWidget> m_main;
    QTimer m_timer;
    bool m_saveReturned = false;
};

} // namespace

class TestDialogSaveFaults : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(m_module.isValid(), qPrintable(m_module.error()));
        // The toolkit's own file dialog, which the driver can fill in.
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    }

    void saveThatCannotBeCompleted_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("file size limit") << "limit";
        QTest::newRow("folder vanished") << "vanish";
    }
    void saveThatCannotBeCompleted()
    {
        QFETCH(QString, fault);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString folder = dir.filePath(QStringLiteral("settings"));
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + QStringLiteral("/old.cfg");
        QVERIFY(writeFile(path, kOldFile));

        std::unique_ptr<FileSizeLimit> limit;
        auto makeFault = [&] {
            if (fault == QLatin1String("limit"))
                limit = std::make_unique<FileSizeLimit>(64);
            else
                QDir(folder).removeRecursively();
        };
        SaveDriver driver(path, makeFault, [&] { limit.reset(); });

        auto record = std::make_unique<MPASettings>();
        std::memset(record.get(), 0, sizeof *record);
        record->audio_frequency = 44100;
        record->audio_layer = 2;
        record->psych_model = 1;
        record->audio_bitrate = 9;
        record->original = 1;
        const QByteArray before = recordBytes(*record);
        const int32_t result = m_module.dialog(
            record.get(),
            BasicPageFlag | FileButtonsFlag | ColouredMessagesFlag | HostApplicationFlag, qApp);
        QCOMPARE(driver.state, 4);
        QVERIFY(driver.sawQuestion);
        QCOMPARE(result, MPA_DIALOG_REJECTED);
        QCOMPARE(recordBytes(*record), before);

        if (fault == QLatin1String("limit"))
            QCOMPARE(fileBytes(path), kOldFile);
        else
            QVERIFY(!QFileInfo::exists(folder));

        QVERIFY2(!driver.messageBoxAfterSave, "the failed save showed a message box");
        bool found = false;
        for (const InfoLine& l : driver.lines) {
            if (!l.text.contains(QStringLiteral("not"), Qt::CaseInsensitive) ||
                !l.text.contains(QStringLiteral("saved"), Qt::CaseInsensitive))
                continue;
            found = true;
            QCOMPARE(l.colour, QColor(235, 0, 0));
            QVERIFY2(l.text.contains(QDir::toNativeSeparators(path)), qPrintable(l.text));
        }
        QVERIFY2(found, "no line in the info window says the file was not saved");
    }

private:
    ModuleHost m_module;
};

QTEST_MAIN(TestDialogSaveFaults)
#include "tst_dialog_save_faults.moc"
