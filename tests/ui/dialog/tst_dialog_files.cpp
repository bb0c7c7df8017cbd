// SPDX-License-Identifier: MIT
// Settings files from the dialog: the Load and Save buttons with their file dialogs answered by
// the test, the ".ini" rule, the overwrite question, and files dropped onto the tab widget.
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <memory>

#include "dialog_test_support.h"
#include "load_save.h"
#include "media_extensions.h"
#include "require_tool.h"

namespace {

// The dialog with its questions answered from the test.
class ScriptedDialog : public MPAEncoderDlg
{
public:
    using MPAEncoderDlg::MPAEncoderDlg;

    // An empty answer stands for a file dialog the user cancelled. The tests for cancelled loads
    // and saves rely on this default, and others clear the answer to get a second question without
    // a second file.
    QString openAnswer;
    QString saveAnswer;
    // Yes by default, so a test that is not about the question is not stopped by it.
    QMessageBox::StandardButton overwriteAnswer = QMessageBox::Yes;

    // What the dialog passed with one file question. The tests compare the folder to see which one
    // the dialog remembered from the file before.
    struct Question
    {
        QString caption;
        QString dir;
        QString filter;
    };
    QList<Question> openQuestions;
    QList<Question> saveQuestions;
    // Title and text share one string, so a single comparison of the list checks the wording and
    // that the question came exactly once.
    QStringList overwriteQuestions; // title + "|" + text

protected:
    // Notes the question and answers at once without opening a window. A simulated click on the
    // Load button has therefore finished its work when it returns, and the test can look at the
    // result on its next line.
    QString askOpenFileName(const QString& caption, const QString& dir,
                            const QString& filter) override
    {
        openQuestions.append({caption, dir, filter});
        return openAnswer;
    }
    QString askSaveFileName(const QString& caption, const QString& dir,
                            const QString& filter) override
    {
        saveQuestions.append({caption, dir, filter});
        return saveAnswer;
    }
    QMessageBox::StandardButton askOverwrite(const QString& title, const QString& text) override
    {
        overwriteQuestions.append(title + QLatin1Char('|') + text);
        return overwriteAnswer;
    }
};

// The dialog with the real file dialogs and question, unless the test gives the save answer.
class SaveAnsweredDialog : public MPAEncoderDlg
{
public:
    using MPAEncoderDlg::MPAEncoderDlg;
    // When set, the real save dialog is skipped and the overwrite question becomes the first modal
    // window to appear. When empty, the base class opens its own file dialog.
    QString saveAnswer;

protected:
    QString askSaveFileName(const QString& caption, const QString& dir,
                            const QString& filter) override
    {
        return saveAnswer.isEmpty() ? MPAEncoderDlg::askSaveFileName(caption, dir, filter)
                                    : saveAnswer;
    }
};

// Once a modal window other than the dialog shows, notes whether it has a parent and whether any
// of its labelled buttons is held to the dialog's own icon-button size, then rejects it.
struct QuestionInspector
{
    // The window to pass over while looking for the question. Set it before start(), because
    // inspect() compares the active modal window with it.
    QWidget* dialog = nullptr;
    bool seen = false;
    bool parentless = false;
    QStringList cutButtons;

    // Call this before the action that opens the question. That action blocks in the question's
    // own event loop, and the timer fires inside that loop. The lambda holds this object's
    // address, so the inspector must stay alive until it has seen a window; until then it looks
    // again every 10 ms.
    void start()
    {
        QTimer::singleShot(10, [this] { inspect(); });
    }
    void inspect()
    {
        // The cast gives null both when no modal window is up and when the modal window is no
        // QDialog. Either case, like the dialog itself, means waiting another round.
        auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!modal || modal == dialog) {
            start();
            return;
        }
        seen = true;
        parentless = modal->parentWidget() == nullptr;
        // Buttons with an icon alone have no text to cut, and hidden ones may not have been laid
        // out, so both are passed over. A labelled button narrower than its size hint has lost
        // part of its label.
        for (QPushButton* button : modal->findChildren<QPushButton*>()) {
            if (!button->text().isEmpty() && button->isVisible() &&
                button->width() < button->sizeHint().width())
                cutButtons.append(button->text());
        }
        // Ends the question's event loop, so that the blocked click or slot in the test returns.
        // Without it the test would hang here.
        modal->reject();
    }
};

// A file that cannot be opened reads as empty, the same as an empty file. A test that must tell
// the two apart checks for existence first, as saveAppliesIniRule does.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces what the file held before. The file is closed when the function returns, so the content
// is complete on disk before a dialog loads it.
bool writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// Builds a settings file with just the given keys under the section the loader reads. For example
// {"audio_layer", 1} becomes the line "audio_layer = 1".
QByteArray settingsFile(const QList<QPair<const char*, int>>& keys)
{
    QByteArray text = "# settings\n[MPA Settings]\n";
    for (const auto& [key, value] : keys)
        text += QByteArray(key) + " = " + QByteArray::number(value) + "\n";
    return text;
}

// Sends a drag enter with these URLs to the tab widget; true when it was accepted.
bool dragEnter(QWidget* target, const QList<QUrl>& urls)
{
    // The event keeps only a pointer to this object. A local is enough because sendEvent delivers
    // the event before it returns; a posted event would outlive it.
    QMimeData data;
    data.setUrls(urls);
    QDragEnterEvent event(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
    return event.isAccepted();
}

// Sends the drop alone. A test that expects a load sends an accepted dragEnter to the same widget
// first, as dropLoadsFile and dropFile do.
bool drop(QWidget* target, const QList<QUrl>& urls)
{
    QMimeData data;
    data.setUrls(urls);
    QDropEvent event(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
    return event.isAccepted();
}

} // namespace

// Drives the dialog's file handling from its buttons, shortcuts and drops. Each test makes a host
// record, builds a dialog on it and acts as the user would. It then compares up to four places:
// the dialog's working settings through DlgAccess, the host's record, the check calls counted by
// the fake encoder, and the files in a temporary folder. The fake and its binding serve the whole
// run, while the counters and the folder are new for each test.
class DialogFilesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void saveAppliesIniRule_data();
    void saveAppliesIniRule();
    void cancelledSaveWritesNothing();
    void overwriteAnswer_data();
    void overwriteAnswer();
    void failedCheckStillSaves();
    void failedSaveIsReported();

    void loadThroughButton();
    void failedLoadChangesNothingButFolder();
    void cancelledLoadChangesNothing();
    void loadedStreamTypeIsNormalisedOverTwoRefreshes();
    void loadedFileReachesHostOnlyOnOk();
    void loadStreamFile();
    void shortcutsPressFileButtons();
    void fileQuestionsKeepTheirOwnLook_data();
    void fileQuestionsKeepTheirOwnLook();

    void dragEnterBySuffix_data();
    void dragEnterBySuffix();
    void dropLoadsFile();
    void dropOfRefusedFileLoadsNothing();

    void filesGoThroughTheTableInForce();

private:
    FakeEncoder fake;
    // A pointer, because the guard can only be made once the fake library has been opened in
    // initTestCase.
    std::unique_ptr<BindingGuard> binding;
    // Held by pointer so that init() can replace it, which also deletes the folder of the test
    // before along with its files.
    std::unique_ptr<QTemporaryDir> dir;
};

// The library is opened first, then the binding is made, and only then is it checked. If a step
// fails, QtTest runs none of the test functions, so they can rely on a bound fake.
void DialogFilesTest::initTestCase()
{
    QVERIFY2(fake.open(), "the stand-in encoder library is not on the library path");
    binding = std::make_unique<BindingGuard>();
    QVERIFY(fake.isBound());
}

void DialogFilesTest::init()
{
    // Tests compare checkCalls with absolute numbers, and some set a failing verdict or add
    // messages. Without the reset these would carry over into the next test.
    fake.reset();
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
}

void DialogFilesTest::cleanupTestCase()
{
    // Releases the binding while the fake is still alive. If initTestCase stopped early the
    // pointer is empty and this does nothing.
    binding.reset();
}

// The rule these rows pin down: a name ending in .cfg or .ini, in upper or lower case, is kept,
// and any other name gets .ini appended. The old suffix is not replaced, so preset.txt becomes
// preset.txt.ini. Only the file name counts, so the dot in sub.d does not pass for a suffix.
void DialogFilesTest::saveAppliesIniRule_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("written");

    QTest::newRow("no suffix gets .ini") << "preset"
                                         << "preset.ini";
    QTest::newRow(".CFG stays") << "preset.CFG"
                                << "preset.CFG";
    QTest::newRow(".Ini stays") << "preset.Ini"
                                << "preset.Ini";
    QTest::newRow(".cfg stays") << "preset.cfg"
                                << "preset.cfg";
    QTest::newRow(".txt gets .ini") << "preset.txt"
                                    << "preset.txt.ini";
    QTest::newRow("a dot in the folder only") << "sub.d/preset"
                                              << "sub.d/preset.ini";
    QTest::newRow("non-ASCII name travels as UTF-8")
        << QString::fromUtf8("Grüße") << QString::fromUtf8("Grüße.ini");
}

void DialogFilesTest::saveAppliesIniRule()
{
    QFETCH(QString, chosen);
    QFETCH(QString, written);
    // The folder has to exist before the save, since a save into a missing folder fails (see
    // failedSaveIsReported).
    QVERIFY(QDir(dir->path()).mkpath(QStringLiteral("sub.d")));

    MPASettings record = hostRecord();
    // Both values differ from what hostRecord() gives, mode 0 and 48000 Hz. Finding them in the
    // file shows that the dialog's own settings were written.
    record.audio_mode = 3;
    record.audio_frequency = 22050;
    // With NoInitialCheckFlag the check counter starts from nothing, so the single check counted
    // below belongs to the save.
    ScriptedDialog dlg(&record, BasicPageFlag | FileButtonsFlag | NoInitialCheckFlag);
    dlg.saveAnswer = dir->filePath(chosen);
    QTest::mouseClick(child<QPushButton>(&dlg, "buttonSave"), Qt::LeftButton);

    QCOMPARE(dlg.saveQuestions.size(), 1);
    QCOMPARE(dlg.saveQuestions[0].caption, QStringLiteral("Save Config File..."));
    QCOMPARE(dlg.saveQuestions[0].filter, QStringLiteral("Config Files (*.cfg *.ini)"));
    QCOMPARE(dlg.saveQuestions[0].dir, QStringLiteral("./"));
    // The target does not exist yet, so no overwrite question may come up.
    QVERIFY(dlg.overwriteQuestions.isEmpty());
    const QString path = dir->filePath(written);
    QVERIFY2(QFileInfo::exists(path), qPrintable(path));
    const QByteArray content = readAll(path);
    QVERIFY(content.contains("[MPA Settings]"));
    // The spaces belong to the match: the writer pads key names so that the equals signs line up.
    // A change of that layout fails here.
    QVERIFY(content.contains("audio_mode                      = 3"));
    QVERIFY(content.contains("audio_frequency                 = 22050"));
    // Counts only files directly in the temporary folder. It is 0 when the file went to sub.d and
    // 1 otherwise, which also rules out a second file under the name without the suffix.
    QCOMPARE(QDir(dir->path()).entryList(QDir::Files).size(), written.contains('/') ? 0 : 1);
    QCOMPARE(fake.control->checkCalls, 1);
    QCOMPARE(DlgAccess::saveDir(dlg), QFileInfo(path).absolutePath());

    // The next save dialog opens where the last file went.
    dlg.saveAnswer.clear();
    // The empty answer cancels this second save, but the question is still recorded, and its
    // folder is what matters here.
    QTest::mouseClick(child<QPushButton>(&dlg, "buttonSave"), Qt::LeftButton);
    QCOMPARE(dlg.saveQuestions[1].dir, QFileInfo(path).absolutePath());
}

// saveAnswer stays empty, so the dialog is asked once and then stops: no check runs and the
// remembered folder does not move.
void DialogFilesTest::cancelledSaveWritesNothing()
{
    MPASettings record = hostRecord();
    ScriptedDialog dlg(&record, FileButtonsFlag | NoInitialCheckFlag);
    QTest::mouseClick(child<QPushButton>(&dlg, "buttonSave"), Qt::LeftButton);
    QCOMPARE(dlg.saveQuestions.size(), 1);
    QCOMPARE(fake.control->checkCalls, 0);
    QCOMPARE(DlgAccess::saveDir(dlg), QStringLiteral("./"));
}

void DialogFilesTest::overwriteAnswer_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("written");

    QTest::newRow("No keeps the file") << int(QMessageBox::No) << false;
    QTest::newRow("Yes overwrites") << int(QMessageBox::Yes) << true;
    // Only a clear No stops the save. Closing the box without choosing counts as going on, so the
    // file is written.
    QTest::newRow("a closed box goes on") << int(QMessageBox::Escape) << true;
}

// Besides the file itself, this pins the order of steps. After No the check counter is still 0 and
// the folder is unchanged, so the question comes before the check and before the folder is
// remembered.
void DialogFilesTest::overwriteAnswer()
{
    QFETCH(int, answer);
    QFETCH(bool, written);

    const QString path = dir->filePath(QStringLiteral("existing.cfg"));
    const QByteArray old = "# keep me\n[Other]\nkey = 1\n";
    QVERIFY(writeFile(path, old));

    MPASettings record = hostRecord();
    ScriptedDialog dlg(&record, FileButtonsFlag | NoInitialCheckFlag);
    dlg.saveAnswer = path;
    dlg.overwriteAnswer = QMessageBox::StandardButton(answer);
    QTest::mouseClick(child<QPushButton>(&dlg, "buttonSave"), Qt::LeftButton);

    QCOMPARE(dlg.overwriteQuestions,
             QStringList{QStringLiteral("Quillbarrow MPEG-1/2 Audio Encoder|File already "
                                        "exists.\nDo you want to overwrite it?")});
    // (Windows writes settings files with CRLF line ends.)
    const QByteArray content = readAll(path).replace("\r\n", "\n");
    if (written) {
        // The file's other lines stay.
        QVERIFY(content.startsWith("# keep me\n"));
        // The match ends with the space after the key name, because writing the file may change
        // the spacing before the equals sign. The line has to survive, not its exact layout.
        QVERIFY(content.contains("[Other]\nkey "));
        QVERIFY(content.contains("[MPA Settings]"));
        QCOMPARE(fake.control->checkCalls, 1);
        QCOMPARE(DlgAccess::saveDir(dlg), QFileInfo(path).absolutePath());
    } else {
        QCOMPARE(content, old);
        QCOMPARE(fake.control->checkCalls, 0);
        QCOMPARE(DlgAccess::saveDir(dlg), QStringLiteral("./"));
    }
}

void DialogFilesTest::failedCheckStillSaves()
{
    // The fake encoder now rejects the settings and gives one message. The save must go through
    // regardless, and the log must hold that message alone, with no line about a failed save.
    fake.control->verdict = 1;
    fake.addMessage("err_printf", "Layer 1 does not suit the target");
    MPASettings record = hostRecord();
    ScriptedDialog dlg(&record, FileButtonsFlag | NoInitialCheckFlag | ColouredMessagesFlag);
    dlg.saveAnswer = dir->filePath(QStringLiteral("rejected.ini"));
    QTest::mouseClick(child<QPushButton>(&dlg, "buttonSave"), Qt::LeftButton);
    QVERIFY(QFileInfo::exists(dlg.saveAnswer));
    const QList<ColouredLine> lines = colouredLines(child<QTextEdit>(&dlg, "errorLog"));
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines[0].text, QStringLiteral("Layer 1 does not suit the target"));
}

void DialogFilesTest::failedSaveIsReported()
{
    fake.addMessage("wrn_printf", "a warning");
    MPASettings record = hostRecord();
    ScriptedDialog dlg(&record, FileButtonsFlag | NoInitialCheckFlag | ColouredMessagesFlag);
    // Neither folder in this path exists, and the save does not create them, so writing fails
    // after the check has already put its warning in the log.
    const QString path = dir->filePath(QStringLiteral("missing/folder/settings.ini"));
    dlg.saveAnswer = path;
    QTest::mouseClick(child<QPushButton>(&dlg, "buttonSave"), Qt::LeftButton);
    QVERIFY(!QFileInfo::exists(path));
    // The check's messages, then the failure in the error colour; no message box.
    const QList<ColouredLine> lines = colouredLines(child<QTextEdit>(&dlg, "errorLog"));
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0].text, QStringLiteral("a warning"));
    // The file as the system writes its names (backslashes on Windows).
    QCOMPARE(lines[1].text,
             QStringLiteral("The file %1 could not be saved.").arg(QDir::toNativeSeparators(path)));
    QCOMPARE(lines[1].color, QColor(235, 0, 0));
}

void DialogFilesTest::loadThroughButton()
{
    const QString path = dir->filePath(QStringLiteral("dvd.cfg"));
    QVERIFY(writeFile(path, settingsFile({{"audio_type", 4},
                                          {"audio_frequency", 48000},
                                          {"audio_mode", 3},
                                          {"audio_layer", 1},
                                          {"audio_bitrate", 12},
                                          {"emphasis", 3},
                                          {"copyright", 1}})));
    MPASettings record = patternedRecord();
    // A copy of the whole record, compared byte for byte at the end. Loading fills only the
    // dialog's working settings, and OK is not pressed here, so not one field of the host may
    // change.
    const MPASettings original = record;
    ScriptedDialog dlg(&record, BasicPageFlag | FileButtonsFlag | NoInitialCheckFlag);
    dlg.openAnswer = path;
    QTest::mouseClick(child<QPushButton>(&dlg, "buttonLoad"), Qt::LeftButton);

    QCOMPARE(dlg.openQuestions.size(), 1);
    QCOMPARE(dlg.openQuestions[0].caption, QStringLiteral("Load Config File..."));
    QCOMPARE(dlg.openQuestions[0].dir, QStringLiteral("./"));
    QCOMPARE(dlg.openQuestions[0].filter,
             QStringLiteral("Config Files (*.cfg *.ini);;MPEG Files (*.m2p *.m2t *.m4p *.mp2 "
                            "*.mp4 *.mpa *.mpeg *.mpg *.mxf *.trp *.ts *.ifo)"));
    const MPASettings& s = DlgAccess::settings(dlg);
    QCOMPARE(s.audio_mode, 3);
    QCOMPARE(s.audio_layer, 1);
    QCOMPARE(s.audio_type, 4);
    QCOMPARE(fake.control->checkCalls, 1);
    // The check saw layer 1 from the file, so it ran after the load and not on the old settings.
    QCOMPARE(fake.control->lastCheckLayer, 1);
    QCOMPARE(child<QComboBox>(&dlg, "presetList")->currentText(), QStringLiteral("MPEG-2 DVD"));
    QCOMPARE(child<QComboBox>(&dlg, "modeList")->currentText(), QStringLiteral("Mono"));
    QCOMPARE(child<QComboBox>(&dlg, "bitrateList")->currentText(), QStringLiteral("384"));
    QCOMPARE(child<QComboBox>(&dlg, "emphasisList")->currentText(), QStringLiteral("CCITT J.17"));
    QCOMPARE(DlgAccess::loadDir(dlg), QFileInfo(path).absolutePath());
    QCOMPARE(std::memcmp(&record, &original, sizeof record), 0);

    dlg.openAnswer.clear();
    QTest::mouseClick(child<QPushButton>(&dlg, "buttonLoad"), Qt::LeftButton);
    QCOMPARE(dlg.openQuestions[1].dir, QFileInfo(path).absolutePath());
}

void DialogFilesTest::failedLoadChangesNothingButFolder()
{
    // The folder exists but the file does not. The load fails, yet the folder is still remembered
    // for the next question, unlike after a cancelled one.
    QVERIFY(QDir(dir->path()).mkpath(QStringLiteral("other")));
    const QString path = dir->filePath(QStringLiteral("other/absent.cfg"));
    MPASettings record = hostRecord();
    ScriptedDialog dlg(&record, BasicPageFlag | FileButtonsFlag | NoInitialCheckFlag);
    // Has to be a copy: settings() gives access to the live settings, and a reference would
    // compare them with themselves.
    const MPASettings before = DlgAccess::settings(dlg);
    dlg.openAnswer = path;
    QTest::mouseClick(child<QPushButton>(&dlg, "buttonLoad"), Qt::LeftButton);
    QCOMPARE(std::memcmp(&before, &DlgAccess::settings(dlg), sizeof before), 0);
    QCOMPARE(fake.control->checkCalls, 0);
    QCOMPARE(DlgAccess::loadDir(dlg), QFileInfo(path).absolutePath());
}

void DialogFilesTest::cancelledLoadChangesNothing()
{
    MPASettings record = hostRecord();
    ScriptedDialog dlg(&record, FileButtonsFlag | NoInitialCheckFlag);
    QTest::mouseClick(child<QPushButton>(&dlg, "buttonLoad"), Qt::LeftButton);
    QCOMPARE(dlg.openQuestions.size(), 1);
    QCOMPARE(fake.control->checkCalls, 0);
    QCOMPARE(DlgAccess::loadDir(dlg), QStringLiteral("./"));
}

// Follows one stream type through the dialog. The check gets 4116 as loaded; the refresh after it
// turns this into 16, which has no entry in the preset list. The next change by the user refreshes
// again and turns 16 into 14, which the list shows as MPEG-2 DVD-VR.
void DialogFilesTest::loadedStreamTypeIsNormalisedOverTwoRefreshes()
{
    const QString path = dir->filePath(QStringLiteral("type.ini"));
    QVERIFY(writeFile(path, settingsFile({{"audio_type", 4116}})));
    MPASettings record = hostRecord();
    ScriptedDialog dlg(&record, BasicPageFlag | FileButtonsFlag | NoInitialCheckFlag);
    dlg.openAnswer = path;
    QTest::mouseClick(child<QPushButton>(&dlg, "buttonLoad"), Qt::LeftButton);
    // The check ran before the refresh, with the stream type as loaded.
    QCOMPARE(fake.control->lastCheckPreset, 4116);
    QCOMPARE(DlgAccess::settings(dlg).audio_type, 16);
    QCOMPARE(child<QComboBox>(&dlg, "presetList")->currentIndex(), -1);
    // Any change that refreshes the dialog would do; the mode is only the means to get the second
    // refresh.
    activate(child<QComboBox>(&dlg, "modeList"), QStringLiteral("Mono"));
    QCOMPARE(DlgAccess::settings(dlg).audio_type, 14);
    QCOMPARE(child<QComboBox>(&dlg, "presetList")->currentText(), QStringLiteral("MPEG-2 DVD-VR"));
}

void DialogFilesTest::loadedFileReachesHostOnlyOnOk()
{
    const QString path = dir->filePath(QStringLiteral("mono.cfg"));
    QVERIFY(writeFile(path, settingsFile({{"audio_mode", 3}, {"audio_frequency", 44100}})));
    MPASettings record = hostRecord();
    ScriptedDialog dlg(&record, BasicPageFlag | FileButtonsFlag | NoInitialCheckFlag);
    // open() shows the dialog modally but returns at once, so the test can go on clicking and read
    // result() after OK.
    dlg.open();
    dlg.openAnswer = path;
    QTest::mouseClick(child<QPushButton>(&dlg, "buttonLoad"), Qt::LeftButton);
    // The file is loaded but the host still has its old mode. The value moves to the host's record
    // with OK, two lines further on.
    QCOMPARE(record.audio_mode, 0);
    QTest::mouseClick(child<QPushButton>(&dlg, "buttonOk"), Qt::LeftButton);
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(record.audio_mode, 3);
    // The sampling frequency is no part of the parameter block.
    QCOMPARE(record.audio_frequency, 48000);
}

void DialogFilesTest::loadStreamFile()
{
    // An MPEG-1 Layer II elementary stream: 44.1 kHz, 128 kbit/s (index 8), mono, with CRC.
    // Each frame is 144 * 128000 / 44100 = 417 bytes (no padding).
    QByteArray stream;
    const QByteArray header("\xFF\xFC\x80\xC0", 4);
    // Sixteen equal frames back to back, 16 * 417 = 6672 bytes, so a reader finds the next header
    // exactly one frame length after the last.
    for (int i = 0; i < 16; ++i) {
        QByteArray frame(417, '\0');
        // Four bytes replace four, so the frame keeps its 417 bytes and the headers stay in step.
        frame.replace(0, 4, header);
        stream += frame;
    }
    const QString path = dir->filePath(QStringLiteral("clip.mp2"));
    QVERIFY(writeFile(path, stream));

    // A trial load into a record of its own. It tells a missing library apart from a fault in the
    // dialog, and leaves the record used below untouched.
    MPASettings probe = hostRecord();
    if (MPAConfigLoad(&probe, path.toUtf8().constData()) != 0)
        QB_MISSING_TOOL("the stream-information library is not available");

    MPASettings record = hostRecord();
    ScriptedDialog dlg(&record, BasicPageFlag | FileButtonsFlag | NoInitialCheckFlag);
    dlg.openAnswer = path;
    QTest::mouseClick(child<QPushButton>(&dlg, "buttonLoad"), Qt::LeftButton);
    const MPASettings& s = DlgAccess::settings(dlg);
    QCOMPARE(s.audio_frequency, 44100);
    QCOMPARE(s.audio_mode, 3);
    // Index 8 is 128 kbit/s in Layer II, which the bitrate list has to show as well.
    QCOMPARE(s.audio_bitrate, 8);
    QCOMPARE(child<QComboBox>(&dlg, "bitrateList")->currentText(), QStringLiteral("128"));
    QCOMPARE(child<QComboBox>(&dlg, "modeList")->currentText(), QStringLiteral("Mono"));
    QCOMPARE(fake.control->lastCheckFrequency, 44100);
    QCOMPARE(record.audio_frequency, 48000);
}

void DialogFilesTest::shortcutsPressFileButtons()
{
    MPASettings record = hostRecord();
    ScriptedDialog dlg(&record, BasicPageFlag | FileButtonsFlag | NoInitialCheckFlag);
    dlg.show();
    dlg.activateWindow();
    // Qt delivers shortcuts only to the active window, so the keys must wait until the window
    // system has made this one active.
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    QTest::keyClick(&dlg, Qt::Key_L, Qt::AltModifier);
    QTRY_COMPARE(dlg.openQuestions.size(), 1);
    QTest::keyClick(&dlg, Qt::Key_S, Qt::AltModifier);
    QTRY_COMPARE(dlg.saveQuestions.size(), 1);
    // Alt+S must press Save alone; a second open question would mean that it reached the Load
    // button too. Both answers are empty, so neither shortcut touches a file.
    QCOMPARE(dlg.openQuestions.size(), 1);
}

void DialogFilesTest::fileQuestionsKeepTheirOwnLook_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("skin");
    QTest::newRow("load dialog") << "buttonLoad"
                                 << "default";
    QTest::newRow("save dialog") << "buttonSave"
                                 << "default";
    QTest::newRow("overwrite question") << "overwrite"
                                        << "default";
    QTest::newRow("load dialog, metal") << "buttonLoad"
                                        << "metal";
    QTest::newRow("save dialog, metal") << "buttonSave"
                                        << "metal";
    QTest::newRow("overwrite question, metal") << "overwrite"
                                               << "metal";
}

// The dialog's skins size its icon buttons; the file dialogs and the overwrite question are
// windows of their own whose labelled buttons must not be cut to that size.
void DialogFilesTest::fileQuestionsKeepTheirOwnLook()
{
    QFETCH(QString, button);
    QFETCH(QString, skin);
    MPASettings record = hostRecord();
    SaveAnsweredDialog dlg(&record, BasicPageFlag | FileButtonsFlag | NoInitialCheckFlag);
    dlg.setSkin(skin);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QuestionInspector inspector;
    inspector.dialog = &dlg;
    // Started before the question opens, since the click or slot below does not return until the
    // inspector has rejected it.
    inspector.start();
    if (button == QLatin1String("overwrite")) {
        // The answer names a file that the next line creates, so the save goes straight to the
        // overwrite question and the inspector meets that window first.
        dlg.saveAnswer = dir->filePath(QStringLiteral("exists.cfg"));
        QVERIFY(writeFile(dlg.saveAnswer, "[MPA Settings]\n"));
        dlg.slotSaveSettings();
    } else {
        child<QPushButton>(&dlg, button.toLatin1().constData())->click();
    }
    // Checked first: had no window appeared, the list of cut buttons would be empty and the next
    // check would pass without having tested anything.
    QVERIFY(inspector.seen);
    QVERIFY2(inspector.cutButtons.isEmpty(), qPrintable(inspector.cutButtons.join(", ")));
    // A style sheet set on a widget also reaches its child windows. Without a parent, the question
    // stays clear of the skin's button sizes.
    QVERIFY(inspector.parentless);
}

void DialogFilesTest::dragEnterBySuffix_data()
{
    QTest::addColumn<QList<QUrl>>("urls");
    QTest::addColumn<bool>("accepted");

    // The files are not created. Whether a drag is accepted depends on the URL alone, so the paths
    // need not exist.
    const auto file = [](const char* name) {
        return QUrl::fromLocalFile(QStringLiteral("/tmp/") + name);
    };
    QTest::newRow("clip.MPG") << QList<QUrl>{file("clip.MPG")} << true;
    QTest::newRow("settings.ini") << QList<QUrl>{file("settings.ini")} << true;
    QTest::newRow("settings.CFG") << QList<QUrl>{file("settings.CFG")} << true;
    // The rows come from the program's own list, so an extension added there is tested without a
    // change here. The m2ts row below would then fail if that suffix joined the list.
    for (const char* suffix : qb::files::kMediaExtensions)
        QTest::addRow("stream .%s", suffix)
            << QList<QUrl>{file((QByteArray("clip.") + suffix).constData())} << true;
    QTest::newRow("notes.txt") << QList<QUrl>{file("notes.txt")} << false;
    QTest::newRow("no suffix") << QList<QUrl>{file("README")} << false;
    QTest::newRow("m2ts is not listed") << QList<QUrl>{file("clip.m2ts")} << false;
    QTest::newRow("the suffix is after the last dot") << QList<QUrl>{file("clip.mpg.txt")} << false;
    // The suffix would do, but the URL names no local file that could be loaded.
    QTest::newRow("a web address") << QList<QUrl>{QUrl("https://example.com/clip.mpg")} << false;
    QTest::newRow("only the first file counts (refused)")
        << QList<QUrl>{file("notes.txt"), file("settings.cfg")} << false;
    QTest::newRow("only the first file counts (accepted)")
        << QList<QUrl>{file("settings.cfg"), file("notes.txt")} << true;
    QTest::newRow("no URL at all") << QList<QUrl>{} << false;
}

void DialogFilesTest::dragEnterBySuffix()
{
    QFETCH(QList<QUrl>, urls);
    QFETCH(bool, accepted);
    MPASettings record = hostRecord();
    MPAEncoderDlg dlg(&record, BasicPageFlag);
    QCOMPARE(dragEnter(child<QTabWidget>(&dlg, "tabWidget"), urls), accepted);
}

void DialogFilesTest::dropLoadsFile()
{
    // The upper-case suffix shows that a drop, like the save rule, takes no notice of case.
    const QString path = dir->filePath(QStringLiteral("dropped.INI"));
    QVERIFY(writeFile(path, settingsFile({{"audio_layer", 1}, {"original", 1}})));
    MPASettings record = hostRecord();
    const MPASettings original = record;
    MPAEncoderDlg dlg(&record, BasicPageFlag);
    auto* tabWidget = child<QTabWidget>(&dlg, "tabWidget");
    QVERIFY(dragEnter(tabWidget, {QUrl::fromLocalFile(path)}));
    QVERIFY(drop(tabWidget, {QUrl::fromLocalFile(path)}));
    QCOMPARE(DlgAccess::settings(dlg).audio_layer, 1);
    QCOMPARE(DlgAccess::settings(dlg).original, 1);
    // The one check comes from the drop. Building a dialog without showing it runs none, as the
    // count of 0 in dropOfRefusedFileLoadsNothing shows.
    QCOMPARE(fake.control->checkCalls, 1);
    QCOMPARE(child<QComboBox>(&dlg, "layerList")->currentText(), QStringLiteral("Layer 1"));
    // A drop leaves the folder of the Load button alone, in contrast to a file chosen through that
    // button.
    QCOMPARE(DlgAccess::loadDir(dlg), QStringLiteral("./"));
    QCOMPARE(std::memcmp(&record, &original, sizeof record), 0);
}

void DialogFilesTest::dropOfRefusedFileLoadsNothing()
{
    const QString path = dir->filePath(QStringLiteral("notes.txt"));
    // The content is a valid settings file that would change the layer. Only the name stands
    // against it, so unchanged settings show that the suffix decides.
    QVERIFY(writeFile(path, settingsFile({{"audio_layer", 1}})));
    MPASettings record = hostRecord();
    MPAEncoderDlg dlg(&record, BasicPageFlag);
    const MPASettings before = DlgAccess::settings(dlg);
    drop(child<QTabWidget>(&dlg, "tabWidget"), {QUrl::fromLocalFile(path)});
    QCOMPARE(std::memcmp(&before, &DlgAccess::settings(dlg), sizeof before), 0);
    QCOMPARE(fake.control->checkCalls, 0);
}

namespace {
// A table that only counts its calls and fails them.
int countedLoads = 0;
// Global because the table holds plain function pointers, which can carry no state. The test sets
// both counters to 0 before it uses them.
int countedSaves = 0;
int32_t countLoad(MPASettings*, const char*)
{
    ++countedLoads;
    return MPA_RESULT_FAILED;
}
int32_t countSave(MPASettings*, const char*)
{
    ++countedSaves;
    return MPA_RESULT_FAILED;
}
// A drop follows the drag enter that the tab widget accepted.
void dropFile(QWidget* target, const QString& path)
{
    dragEnter(target, {QUrl::fromLocalFile(path)});
    drop(target, {QUrl::fromLocalFile(path)});
}
} // namespace

// Follows the table through nested scopes. The drop under the counting table raises loads to 1;
// under the null table nothing is counted. The save after the inner scope ends raises saves to 1,
// so the counting table is back in force. Once that scope ends too, the same drop really loads and
// the layer goes from 2 to 1.
void DialogFilesTest::filesGoThroughTheTableInForce()
{
    const QString path = dir->filePath(QStringLiteral("table.cfg"));
    QVERIFY(writeFile(path, settingsFile({{"audio_layer", 1}})));
    MPASettings record = hostRecord();
    MPAEncoderDlg dlg(&record, BasicPageFlag | FileButtonsFlag);
    auto* tabWidget = child<QTabWidget>(&dlg, "tabWidget");
    countedLoads = countedSaves = 0;
    {
        // The table of an inner scope serves while it lives; the dialog has none of its own.
        const QbModuleServices counting = {&countLoad, &countSave};
        // The scope gets the address of the table, which is declared before it and so outlives it.
        const ModuleServicesScope scope(&counting);
        dropFile(tabWidget, path);
        QCOMPARE(countedLoads, 1);
        // The failed load left the layer at the host record's 2, although the file says 1.
        QCOMPARE(DlgAccess::settings(dlg).audio_layer, 2);
        {
            // Without a table, loads and saves fail without calling anything.
            const ModuleServicesScope none(nullptr);
            dropFile(tabWidget, path);
            QCOMPARE(moduleSave(&DlgAccess::settings(dlg), qPrintable(path)), MPA_RESULT_FAILED);
        }
        QCOMPARE(moduleSave(&DlgAccess::settings(dlg), qPrintable(path)), MPA_RESULT_FAILED);
        QCOMPARE(countedLoads, 1);
        QCOMPARE(countedSaves, 1);
        QCOMPARE(DlgAccess::settings(dlg).audio_layer, 2);
    }
    // The test's own table again, the module's load.
    dropFile(tabWidget, path);
    QCOMPARE(DlgAccess::settings(dlg).audio_layer, 1);
    // Still 1, so the last drop went past the counting table to the module's own load.
    QCOMPARE(countedLoads, 1);
}

// Creates the QApplication that the widgets and modal windows in these tests need.
QTEST_MAIN(DialogFilesTest)
#include "tst_dialog_files.moc"
