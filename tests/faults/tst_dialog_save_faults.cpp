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
        : path_(std::move(path)), fault_(std::move(fault)), after_(std::move(after))
    {
        connect(&timer_, &QTimer::timeout, this, [this] { step(); });
        timer_.start(5);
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
                main_ = modal;
                // Connected after the dialog's own slot, so this runs once that slot (the whole
                // save) has returned, even if the save lets events through on the way.
                connect(save, &QAbstractButton::clicked, this, [this] { saveReturned_ = true; });
                QMetaObject::invokeMethod(save, "click", Qt::QueuedConnection);
                state = 1;
            }
            break;
        case 1: // the file dialog: the name, then accept
            if (auto* fd = qobject_cast<QFileDialog*>(modal)) {
                fd->selectFile(path_);
                QMetaObject::invokeMethod(fd, "accept", Qt::QueuedConnection);
                state = 2;
            }
            break;
        case 2: // the overwrite question: the fault happens now, then Yes
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                sawQuestion = true;
                fault_();
                QMetaObject::invokeMethod(box->button(QMessageBox::Yes), "click",
                                          Qt::QueuedConnection);
                state = 3;
            }
            break;
        case 3: // back in the dialog after the save
            if (saveReturned_ && modal == main_) {
                after_();
                messageBoxAfterSave = visibleMessageBox();
                if (auto* log = main_->findChild<QTextEdit*>(QStringLiteral("errorLog")))
                    lines = infoLines(log);
                auto* cancel = main_->findChild<QPushButton*>(QStringLiteral("buttonCancel"));
                if (cancel)
                    QMetaObject::invokeMethod(cancel, "click", Qt::QueuedConnection);
                else
                    QMetaObject::invokeMethod(main_, "reject", Qt::QueuedConnection);
                state = 4;
                timer_.stop();
            }
            break;
        default:
            break;
        }
    }

    QString path_;
    std::function<void()> fault_;
    std::function<void()> after_;
    QPointer<QWidget> main_;
    QTimer timer_;
    bool saveReturned_ = false;
};

} // namespace

class TestDialogSaveFaults : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(module_.isValid(), qPrintable(module_.error()));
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
        const int32_t result = module_.dialog(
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
    ModuleHost module_;
};

QTEST_MAIN(TestDialogSaveFaults)
#include "tst_dialog_save_faults.moc"
