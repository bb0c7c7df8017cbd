// SPDX-License-Identifier: MIT
// The dialog entry under the test's own application object (HostApplicationFlag): its results,
// how each way of closing is reported, what reaches the host's record, the parent it chooses
// and repeated calls. The entry's own application object is tested in child processes
// (tst_dialog_entry_hosting).
#include <QAbstractButton>
#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstring>
#include <functional>
#include <memory>

#include "companion_binding.h"
#include "dialog_entry.h"
#include "load_save.h"
#include "localization.h"
#include "mpa_encoder_dlg.h"

namespace {

using DialogAction = std::function<void(MPAEncoderDlg*)>;

// Runs action on the entry's dialog once it is visible, from inside its modal run; the dialog
// seen is remembered. A dialog the action leaves open is rejected, so that a failure cannot hang.
class DialogCloser : public QObject
{
public:
    // Must be created before the entry is called, because that call blocks until the dialog
    // closes. The timer then fires from the dialog's own event loop; if the entry returns without
    // running one, the action is not run.
    explicit DialogCloser(DialogAction toRun) : action(std::move(toRun))
    {
        timer.setInterval(10);
        connect(&timer, &QTimer::timeout, this, [this] { poll(); });
        timer.start();
    }

    // Null until a dialog is seen, and null again once that dialog is destroyed, so after the call
    // it tells whether the entry left the dialog alive.
    QPointer<MPAEncoderDlg> seen;
    // Read while the dialog is open, since the dialog can no longer be asked after the entry has
    // returned.
    QWidget* seenParent = nullptr;
    // A forced rejection gives the same result as a real one, so tests that expect
    // MPA_DIALOG_REJECTED can tell them apart only by this flag.
    bool gaveUp = false;

private:
    void poll()
    {
        // Early ticks may find no modal widget, one of another class, or a dialog not yet on
        // screen; each of these just waits for the next tick.
        auto* dialog = qobject_cast<MPAEncoderDlg*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) {
            return;
        }
        // Stopped before the action runs, so that an action which processes events cannot be
        // started a second time by another tick.
        timer.stop();
        seen = dialog;
        seenParent = dialog->parentWidget();
        action(dialog);
        if (dialog->isVisible()) {
            // Left open by the action (a failed check, say): end the run anyway.
            gaveUp = true;
            dialog->reject();
        }
    }

    DialogAction action;
    QTimer timer;
};

void clickOk(MPAEncoderDlg* dialog)
{
    // click() does nothing on a disabled button; the dialog would then stay open and be rejected
    // by the closer.
    dialog->findChild<QPushButton*>(QStringLiteral("buttonOk"))->click();
}
void clickCancel(MPAEncoderDlg* dialog)
{
    dialog->findChild<QPushButton*>(QStringLiteral("buttonCancel"))->click();
}
void pressEscape(MPAEncoderDlg* dialog)
{
    // QDialog itself turns Escape into reject(), so no button takes part.
    QTest::keyClick(dialog, Qt::Key_Escape);
}
void closeWindow(MPAEncoderDlg* dialog)
{
    // Closing a visible QDialog also ends in reject(), by way of its close event.
    dialog->close();
}

constexpr uint32_t HostedFlags = BasicPageFlag | FileButtonsFlag | HostApplicationFlag;

} // namespace

// Lets QVariant hold the std::function, which a test data column needs. The macro has to stand
// outside any namespace and before the first use of the type as a column.
Q_DECLARE_METATYPE(DialogAction)

class TestDialogEntry : public QObject
{
    Q_OBJECT

private:
    // The example settings, which pass the encoder's check.
    std::unique_ptr<MPASettings> exampleSettings()
    {
        auto settings = std::make_unique<MPASettings>();
        // Gives the bytes that the loader leaves alone a known value, because the tests compare
        // whole records with memcmp.
        std::memset(settings.get(), 0, sizeof(MPASettings));
        // QB_SOURCE_DIR has to name the source directory. When it is unset the path becomes
        // /examples/settings.cfg; if the load fails, the caller gets null and stops at its
        // QVERIFY.
        const QByteArray path = qgetenv("QB_SOURCE_DIR") + "/examples/settings.cfg";
        if (MPAConfigLoad(settings.get(), path.constData()) != 0)
            return nullptr;
        // The reserved tail is the host's; give it a pattern the dialog must keep.
        for (size_t i = 0; i < sizeof settings->reserved; ++i)
            settings->reserved[i] = uint8_t(i * 7 + 3);
        // The reserved bytes now run 3, 10, 17 and so on, wrapping past 255 (index 37 gives 262,
        // stored as 6). Neighbours always differ, so a cleared or shifted tail shows up.
        return settings;
    }

private slots:
    void cleanup()
    {
        // Runs after every test function and every data row, also after a failed one, so a dialog
        // left open is reported beside the test that caused it.
        QVERIFY(!QApplication::activeModalWidget());
        releaseCompanionLibraries();
    }

    void nullRecordIsRefusedBeforeAnythingIsBound()
    {
        // Starts with nothing bound, so that the loader checks at the end speak for these two
        // calls alone.
        releaseCompanionLibraries();
        QCOMPARE(MPAConfigDialog(nullptr, HostedFlags, qApp), MPA_DIALOG_NOT_SHOWN);
        // No host application is offered here, and the null record must still be what decides the
        // result.
        QCOMPARE(MPAConfigDialog(nullptr, BasicPageFlag, nullptr), MPA_DIALOG_NOT_SHOWN);
        QVERIFY(!boundEncoderLoader());
        QVERIFY(!boundStreamInfoLoader());
    }

    void hostApplicationFlagNeedsTheApplication_data()
    {
        QTest::addColumn<bool>("nullHost");
        QTest::newRow("null application object") << true;
        QTest::newRow("an object that is not the application") << false;
    }
    void hostApplicationFlagNeedsTheApplication()
    {
        QFETCH(bool, nullHost);
        auto settings = exampleSettings();
        QVERIFY(settings);
        const MPASettings before = *settings;
        // A live QObject, so the pointer is valid and non-null and only its identity is wrong.
        QObject notTheApplication;
        void* host = nullHost ? nullptr : static_cast<void*>(&notTheApplication);

        // Not expected to act: if a dialog did open, it would be cancelled and the test would fail
        // instead of blocking.
        DialogCloser closer(&clickCancel);
        QCOMPARE(MPAConfigDialog(settings.get(), HostedFlags, host), MPA_DIALOG_NOT_SHOWN);
        QVERIFY(!closer.seen);
        QVERIFY(std::memcmp(&before, settings.get(), sizeof before) == 0);
        // Nothing stays loaded after a refused call.
        QVERIFY(!boundEncoderLoader());
        QVERIFY(!boundStreamInfoLoader());
    }

    void closingGivesTheResult_data()
    {
        QTest::addColumn<DialogAction>("action");
        QTest::addColumn<int>("expected");
        // The function pointers are wrapped in DialogAction because the column accepts only that
        // exact type.
        QTest::newRow("OK with settings that pass")
            << DialogAction(&clickOk) << MPA_DIALOG_ACCEPTED;
        QTest::newRow("Cancel button") << DialogAction(&clickCancel) << MPA_DIALOG_REJECTED;
        QTest::newRow("Escape key") << DialogAction(&pressEscape) << MPA_DIALOG_REJECTED;
        QTest::newRow("window closed") << DialogAction(&closeWindow) << MPA_DIALOG_REJECTED;
    }
    void closingGivesTheResult()
    {
        QFETCH(DialogAction, action);
        QFETCH(int, expected);
        auto settings = exampleSettings();
        QVERIFY(settings);
        const MPASettings before = *settings;

        DialogCloser closer(action);
        QCOMPARE(MPAConfigDialog(settings.get(), HostedFlags, qApp), expected);
        QVERIFY(closer.seen.isNull()); // shown, then destroyed by the entry
        QVERIFY(!closer.gaveUp);
        // The host's tail is never written; a rejected dialog writes nothing at all.
        QVERIFY(std::memcmp(before.reserved, settings->reserved, sizeof before.reserved) == 0);
        // Nothing was edited, so these two fields must be the same even after OK.
        QCOMPARE(settings->audio_type, before.audio_type);
        QCOMPARE(settings->audio_frequency, before.audio_frequency);
        // The whole record is compared for rejections only, since an accepted dialog may write its
        // settings back.
        if (expected == MPA_DIALOG_REJECTED)
            QVERIFY(std::memcmp(&before, settings.get(), sizeof before) == 0);
        // Both loaders are released when the entry returns.
        QVERIFY(!boundEncoderLoader());
        QVERIFY(!boundStreamInfoLoader());
    }

    void okWithAnEditGoesBackToTheHost()
    {
        auto settings = exampleSettings();
        QVERIFY(settings);
        const MPASettings before = *settings;
        bool edited = false;
        // Runs inside the MPAConfigDialog call below, so the captured local is still alive and is
        // already set when the call returns.
        DialogCloser closer([&edited](MPAEncoderDlg* dialog) {
            auto* crc = dialog->findChild<QAbstractButton*>(QStringLiteral("crcCheck"));
            // Returning without closing leaves the dialog to the closer, which rejects it. The
            // call then ends normally and the check of edited names the cause.
            if (!crc)
                return;
            crc->click();
            edited = true;
            clickOk(dialog);
        });
        const int32_t result = MPAConfigDialog(settings.get(), HostedFlags, qApp);
        QVERIFY2(edited, "the settings page has a CRC check box");
        QCOMPARE(result, MPA_DIALOG_ACCEPTED);
        QVERIFY(!closer.gaveUp);
        // One click toggles the box: a record with 0 must come back with 1, and one with a nonzero
        // value with 0.
        QCOMPARE(settings->error_protection, before.error_protection ? 0 : 1);
        // Compares everything from MPA_ENCODER_BLOCK_SIZE to the end of the record; only the block
        // before that may change on OK.
        QVERIFY(std::memcmp(reinterpret_cast<const char*>(&before) + MPA_ENCODER_BLOCK_SIZE,
                            reinterpret_cast<const char*>(settings.get()) + MPA_ENCODER_BLOCK_SIZE,
                            MPA_SETTINGS_SIZE - MPA_ENCODER_BLOCK_SIZE) == 0);
    }

    void dialogGoesOverTheActiveWindow()
    {
        QWidget hostWindow;
        hostWindow.setWindowTitle(QStringLiteral("host"));
        hostWindow.show();
        QApplication::setActiveWindow(&hostWindow);
        // Activation is asynchronous, and the entry takes its parent from the window active at the
        // time of the call, so the test waits for it first.
        QVERIFY(QTest::qWaitForWindowActive(&hostWindow));

        auto settings = exampleSettings();
        QVERIFY(settings);
        DialogCloser closer(&pressEscape);
        QCOMPARE(MPAConfigDialog(settings.get(), HostedFlags, qApp), MPA_DIALOG_REJECTED);
        QCOMPARE(closer.seenParent, &hostWindow);
    }

    void withoutAnActiveWindowTheDialogHasNoParent()
    {
        // States the precondition: a window left active by an earlier test would become the parent
        // and make the result meaningless.
        QVERIFY(!QApplication::activeWindow());
        auto settings = exampleSettings();
        QVERIFY(settings);
        DialogCloser closer(&pressEscape);
        QCOMPARE(MPAConfigDialog(settings.get(), HostedFlags, qApp), MPA_DIALOG_REJECTED);
        QVERIFY(!closer.seenParent);
    }

    void twoCallsInARow()
    {
        auto settings = exampleSettings();
        QVERIFY(settings);
        QPointer<MPAEncoderDlg> first;
        {
            DialogCloser closer(&pressEscape);
            QCOMPARE(MPAConfigDialog(settings.get(), HostedFlags, qApp), MPA_DIALOG_REJECTED);
            // This copy outlives the inner closer and would still point at the first dialog if
            // neither call had destroyed it.
            first = closer.seen;
        }
        DialogCloser closer(&clickOk);
        // A second run must work after the first has released its libraries, and the earlier
        // rejection must not colour its result.
        QCOMPARE(MPAConfigDialog(settings.get(), HostedFlags, qApp), MPA_DIALOG_ACCEPTED);
        QVERIFY(first.isNull());
        QVERIFY(localizationLibraryFile().isEmpty());
    }
};

// Creates the QApplication that the tests pass to the entry as qApp.
QTEST_MAIN(TestDialogEntry)
#include "tst_dialog_entry.moc"
