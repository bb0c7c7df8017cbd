// SPDX-License-Identifier: MIT
// A host without an application object of its own: loads the built module, optionally opens an
// X11 window of its own (a native parent), and calls the dialog entry once per action given,
// each closed from inside the dialog's modal run. One JSON line per call on stdout.
//
//   dialog_entry_probe [--window x,y,w,h | --bad-window | --host-app] [--settings file.cfg]
//                      action...
//   action: accept (OK button), reject (Escape), close (window closed), reenter (the entry is
//           called again from inside the dialog, then a failing and a passing change are tried
//           with OK), env:NAME=VALUE or unenv:NAME (changes the environment between calls)
//
// --host-app makes the probe a host with its own application object (HostApplicationFlag); it
// then also reports how the dialog's texts translate after the calls and after the module is
// unloaded.
//
// The closing is scheduled through a start-up routine of the toolkit, which runs whenever an
// application object is made, so it also reaches the application the module makes per call.
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <cstring>
#include <memory>
#include <xcb/xcb.h>

#include "module_host.h"
#include "qb_config_mpa.h"

namespace {

QString currentAction;
QJsonObject observed;
xcb_connection_t* x11 = nullptr; // the probe's own X connection, for its window and queries
xcb_window_t parentWindow = 0;
ModuleHost* module = nullptr;
uint32_t callFlags = 0;
void* callHost = nullptr;
const MPASettings* outerRecord = nullptr;

// The window's origin on the screen, its size and WM_TRANSIENT_FOR, as the X server has them.
void describeX11Window(xcb_window_t window)
{
    xcb_get_geometry_reply_t* g =
        xcb_get_geometry_reply(x11, xcb_get_geometry(x11, window), nullptr);
    if (!g)
        return;
    xcb_translate_coordinates_reply_t* t = xcb_translate_coordinates_reply(
        x11, xcb_translate_coordinates(x11, window, g->root, 0, 0), nullptr);
    if (t) {
        observed["xX"] = t->dst_x;
        observed["xY"] = t->dst_y;
        free(t);
    }
    observed["xWidth"] = g->width;
    observed["xHeight"] = g->height;
    free(g);
    xcb_get_property_reply_t* p = xcb_get_property_reply(
        x11, xcb_get_property(x11, 0, window, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 0, 1),
        nullptr);
    if (p) {
        if (xcb_get_property_value_length(p) == 4)
            observed["xTransientFor"] = qint64(*static_cast<uint32_t*>(xcb_get_property_value(p)));
        free(p);
    }
}

// True while one of the companion libraries is mapped into the process.
bool companionsMapped()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = maps.readAll();
    return text.contains("/qb_enc_mpa.so") || text.contains("/qb_mpegin.so");
}

int dialogsOpen()
{
    int count = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        count += w->inherits("MPAEncoderDlg") ? 1 : 0;
    return count;
}

// Picks the row with the text (as a user would) and clicks OK: whether the dialog stayed open
// and what the information window says.
void chooseRow(QWidget* dialog, const char* list, const QString& text)
{
    auto* combo = dialog->findChild<QComboBox*>(QString::fromLatin1(list));
    if (!combo)
        return;
    const int row = combo->findText(text);
    combo->setCurrentIndex(row);
    Q_EMIT combo->textActivated(text);
}

// The entry called again while this dialog runs, with a record of its own; a dialog that it
// opens anyway is closed again so that the call ends. Then this dialog must still check: Mono at
// 224 kbit/s is refused by OK, stereo passes.
void reenter(QWidget* dialog)
{
    auto* inner = new MPASettings;
    std::memset(inner, 0x5A, sizeof *inner);
    const MPASettings innerBefore = *inner;
    QTimer closer;
    closer.setInterval(100);
    QObject::connect(&closer, &QTimer::timeout, [dialog] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal != dialog) {
            observed["innerDialogShown"] = true;
            QTest::keyClick(modal, Qt::Key_Escape);
        }
    });
    closer.start();
    const int before = dialogsOpen();
    const MPASettings outerBefore = *outerRecord;
    observed["innerResult"] = int(module->dialog(inner, callFlags, callHost));
    closer.stop();
    observed["outerRecordUnchangedByInnerCall"] =
        std::memcmp(outerRecord, &outerBefore, sizeof outerBefore) == 0;
    observed["dialogsDuringInnerCall"] = before;
    observed["dialogsAfterInnerCall"] = dialogsOpen();
    observed["innerRecordUnchanged"] = std::memcmp(inner, &innerBefore, sizeof *inner) == 0;
    delete inner;

    auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("buttonOk"));
    auto* log = dialog->findChild<QTextEdit*>(QStringLiteral("errorLog"));
    chooseRow(dialog, "modeList", QStringLiteral("Mono"));
    chooseRow(dialog, "bitrateList", QStringLiteral("224"));
    observed["messagesAfterFailingChange"] = log ? log->toPlainText().trimmed() : QString();
    ok->click();
    observed["okRefused"] = dialog->isVisible();
    chooseRow(dialog, "modeList", QStringLiteral("Stereo"));
    observed["messagesAfterPassingChange"] = log ? log->toPlainText().trimmed() : QString();
    ok->click();
    if (dialog->isVisible()) {
        observed["stayedOpen"] = true;
        QTest::keyClick(dialog, Qt::Key_Escape);
    }
}

void closeDialog(QWidget* dialog)
{
    observed["title"] = dialog->windowTitle();
    observed["className"] = QString::fromLatin1(dialog->metaObject()->className());
    observed["hasParent"] = dialog->parentWidget() != nullptr;
    observed["modality"] = int(dialog->windowModality());
    observed["x"] = dialog->geometry().x();
    observed["y"] = dialog->geometry().y();
    observed["width"] = dialog->width();
    observed["height"] = dialog->height();
    if (QWindow* window = dialog->windowHandle()) {
        QWindow* transient = window->transientParent();
        observed["transientParent"] = transient ? qint64(transient->winId()) : qint64(0);
    }
    observed["platform"] = QGuiApplication::platformName();
    if (x11 && QGuiApplication::platformName() == QLatin1String("xcb"))
        describeX11Window(xcb_window_t(dialog->winId()));

    if (currentAction == QLatin1String("reenter")) {
        reenter(dialog);
    } else if (currentAction == QLatin1String("accept")) {
        if (auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("buttonOk")))
            ok->click();
        // A failed check keeps the dialog open; the call must still end.
        if (dialog->isVisible()) {
            observed["stayedOpen"] = true;
            QTest::keyClick(dialog, Qt::Key_Escape);
        }
    } else if (currentAction == QLatin1String("reject")) {
        QTest::keyClick(dialog, Qt::Key_Escape);
    } else {
        dialog->close();
    }
}

// Waits in the modal run until the dialog is on the screen, then closes it.
void watchForDialog()
{
    auto* timer = new QTimer(QCoreApplication::instance());
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog || !dialog->isVisible() || !dialog->windowHandle() ||
            !dialog->windowHandle()->isExposed())
            return;
        timer->stop();
        timer->deleteLater();
        closeDialog(dialog);
    });
    timer->start();
}

void onApplicationMade()
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), &watchForDialog, Qt::QueuedConnection);
}

bool openParentWindow(const QString& spec, bool bad)
{
    x11 = xcb_connect(nullptr, nullptr);
    if (!x11 || xcb_connection_has_error(x11))
        return false;
    if (bad) {
        parentWindow = xcb_generate_id(x11); // an id nobody has created
        return true;
    }
    const QStringList v = spec.split(',');
    if (v.size() != 4)
        return false;
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(x11)).data;
    parentWindow = xcb_generate_id(x11);
    const uint32_t mask = XCB_CW_BACK_PIXEL;
    const uint32_t values[] = {screen->white_pixel};
    xcb_create_window(x11, XCB_COPY_FROM_PARENT, parentWindow, screen->root, int16_t(v[0].toInt()),
                      int16_t(v[1].toInt()), uint16_t(v[2].toInt()), uint16_t(v[3].toInt()), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, mask, values);
    xcb_map_window(x11, parentWindow);
    free(xcb_get_input_focus_reply(x11, xcb_get_input_focus(x11), nullptr)); // a round trip
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // "env:DISPLAY=@start" gives DISPLAY back the value it had when the probe started.
    const QByteArray startDisplay = qgetenv("DISPLAY");
    QString windowSpec;
    QByteArray settingsFile;
    bool badWindow = false;
    bool hostApp = false;
    QStringList actions;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--window") && i + 1 < argc)
            windowSpec = QString::fromLocal8Bit(argv[++i]);
        else if (!std::strcmp(argv[i], "--bad-window"))
            badWindow = true;
        else if (!std::strcmp(argv[i], "--host-app"))
            hostApp = true;
        else if (!std::strcmp(argv[i], "--settings") && i + 1 < argc)
            settingsFile = argv[++i];
        else
            actions << QString::fromLocal8Bit(argv[i]);
    }

    std::unique_ptr<QApplication> app;
    if (hostApp)
        app = std::make_unique<QApplication>(argc, argv);
    auto loaded = std::make_unique<ModuleHost>();
    module = loaded.get();
    if (!module->isValid()) {
        std::fprintf(stderr, "cannot load the module: %s\n", qPrintable(module->error()));
        return 2;
    }
    if ((!windowSpec.isEmpty() || badWindow) && !openParentWindow(windowSpec, badWindow)) {
        std::fprintf(stderr, "cannot open the X11 parent window\n");
        return 3;
    }
    if (!hostApp)
        qAddPreRoutine(&onApplicationMade);

    auto settings = std::make_unique<MPASettings>();
    std::memset(settings.get(), 0, sizeof(MPASettings));
    if (!settingsFile.isEmpty() && module->load(settings.get(), settingsFile.constData()) != 0) {
        std::fprintf(stderr, "cannot read %s\n", settingsFile.constData());
        return 4;
    }

    for (const QString& action : actions) {
        if (action.startsWith(QLatin1String("env:"))) {
            const QString assignment = action.mid(4);
            const qsizetype equals = assignment.indexOf('=');
            const QByteArray value = assignment.mid(equals + 1).toLocal8Bit();
            qputenv(assignment.left(equals).toLocal8Bit(),
                    value == "@start" ? startDisplay : value);
            continue;
        }
        if (action.startsWith(QLatin1String("unenv:"))) {
            qunsetenv(action.mid(6).toLocal8Bit().constData());
            continue;
        }
        currentAction = action;
        observed = QJsonObject();
        const MPASettings before = *settings;
        outerRecord = settings.get();
        const uint32_t flags = BasicPageFlag | FileButtonsFlag | ColouredMessagesFlag;
        callFlags = hostApp ? flags | HostApplicationFlag : flags;
        callHost = hostApp ? static_cast<void*>(app.get())
                           : reinterpret_cast<void*>(uintptr_t(parentWindow));
        if (hostApp)
            onApplicationMade();
        const int32_t result = module->dialog(settings.get(), callFlags, callHost);
        observed["action"] = action;
        observed["result"] = int(result);
        observed["applicationLeft"] = QCoreApplication::instance() != nullptr;
        observed["tailUnchanged"] =
            std::memcmp(reinterpret_cast<const char*>(&before) + MPA_ENCODER_BLOCK_SIZE,
                        reinterpret_cast<const char*>(settings.get()) + MPA_ENCODER_BLOCK_SIZE,
                        MPA_SETTINGS_SIZE - MPA_ENCODER_BLOCK_SIZE) == 0;
        observed["recordUnchanged"] = std::memcmp(&before, settings.get(), sizeof before) == 0;
        observed["audioMode"] = settings->audio_mode;
        observed["audioBitrate"] = settings->audio_bitrate;
        observed["companionsLeft"] = companionsMapped();
        if (parentWindow)
            observed["parentWindow"] = qint64(parentWindow);
        std::printf("%s\n", QJsonDocument(observed).toJson(QJsonDocument::Compact).constData());
        std::fflush(stdout);
    }
    if (hostApp) {
        // The translation stays installed in the host's application between calls, and leaves
        // it when the module is unloaded.
        QJsonObject texts;
        texts["afterCalls"] = QCoreApplication::translate("IMPAEncoderDlg", "&Preset:");
        loaded.reset();
        texts["afterUnload"] = QCoreApplication::translate("IMPAEncoderDlg", "&Preset:");
        std::printf("%s\n", QJsonDocument(texts).toJson(QJsonDocument::Compact).constData());
    }
    if (x11)
        xcb_disconnect(x11);
    return 0;
}
