// SPDX-License-Identifier: MIT
// The dialog entry with an application object of its own, seen from a host without one
// (dialog_entry_probe in a child process): repeated calls, the user's language, and the dialog
// over a native X11 window under a private X server.
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "require_tool.h"

namespace {

struct ProbeRun
{
    int exitCode = -1;
    QList<QJsonObject> calls;
    QString errors;
};

QString probePath()
{
    return QString::fromLocal8Bit(qgetenv("QB_BUILD_DIR")) + "/tests/dialog_entry_probe";
}

QString exampleSettings()
{
    return QString::fromLocal8Bit(qgetenv("QB_SOURCE_DIR")) + "/examples/settings.cfg";
}

// The environment of a user whose language is `lang` alone.
QProcessEnvironment userEnvironment(const QString& lang, const QString& platform)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("LANG"), lang);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    return env;
}

ProbeRun runProgram(const QString& program, const QStringList& arguments,
                    const QProcessEnvironment& env)
{
    ProbeRun run;
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        run.errors = QStringLiteral("timed out");
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.errors = QString::fromLocal8Bit(process.readAllStandardError());
    for (const QByteArray& line : process.readAllStandardOutput().split('\n')) {
        const QJsonDocument doc = QJsonDocument::fromJson(line);
        if (doc.isObject())
            run.calls << doc.object();
    }
    return run;
}

ProbeRun runProbe(const QStringList& arguments, const QProcessEnvironment& env)
{
    return runProgram(probePath(), arguments, env);
}

// The probe under a private X server of its own (xvfb-run picks a free display).
ProbeRun runProbeUnderX(const QStringList& arguments, const QProcessEnvironment& env)
{
    const QStringList xvfb{QStringLiteral("-a"),
                           QStringLiteral("-n"),
                           QString::number(QRandomGenerator::global()->bounded(100, 30000)),
                           QStringLiteral("-s"),
                           QStringLiteral("-screen 0 1280x1024x24 -nolisten tcp"),
                           probePath()};
    return runProgram(QStringLiteral("xvfb-run"), xvfb + arguments, env);
}

bool haveXServer()
{
    return !QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty() &&
           !QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty() &&
           !QStandardPaths::findExecutable(QStringLiteral("xauth")).isEmpty();
}

QString mpaConfigPath()
{
    return QString::fromLocal8Bit(qgetenv("QB_BUILD_DIR")) + "/bin/mpa-config";
}

// An environment in which no display can be reached, beside the given variables; a display
// number that no X server serves, and a Wayland socket folder of its own with nobody in it.
QProcessEnvironment withoutDisplay(const QStringList& variables, const QString& runtimeDir)
{
    QProcessEnvironment env = userEnvironment(QStringLiteral("C"), QString());
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "XDG_SESSION_TYPE",
                             "QT_QPA_PLATFORM", "XAUTHORITY"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
    for (const QString& v : variables)
        env.insert(v.section('=', 0, 0), v.section('=', 1));
    return env;
}

// A display number that no X server on this machine serves.
QString deadDisplay()
{
    for (int n = 7391;; ++n)
        if (!QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)) &&
            !QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
            return QStringLiteral(":%1").arg(n);
}

// A Wayland compositor of its own: Weston's headless back end, on a socket in a runtime folder
// of its own. Ended with the object.
class Compositor
{
public:
    // With xwayland, the compositor also serves X11 clients through Xwayland on a display
    // of its own choosing (x11Display).
    explicit Compositor(bool xwayland = false)
    {
        if (!runtime.isValid() ||
            QStandardPaths::findExecutable(QStringLiteral("weston")).isEmpty())
            return;
        QFile::setPermissions(runtime.path(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        weston.setProcessEnvironment(env);
        weston.setProcessChannelMode(QProcess::MergedChannels);
        QStringList arguments{QStringLiteral("--backend=headless-backend.so"),
                              QStringLiteral("--socket=qb-wayland"),
                              QStringLiteral("--idle-time=0")};
        if (xwayland)
            arguments << QStringLiteral("--xwayland");
        weston.start(QStringLiteral("weston"), arguments);
        const QRegularExpression listening(QStringLiteral("xserver listening on display (:\\d+)"));
        for (int i = 0; i < 200 && weston.state() != QProcess::NotRunning; ++i) {
            log += weston.readAll();
            if (xwayland && x11Display.isEmpty())
                x11Display = listening.match(QString::fromLocal8Bit(log)).captured(1);
            if (QFile::exists(runtime.path() + QStringLiteral("/qb-wayland.lock")) &&
                QFile::exists(runtime.path() + QStringLiteral("/qb-wayland")) &&
                (!xwayland || !x11Display.isEmpty())) {
                ready = true;
                break;
            }
            QTest::qWait(50);
        }
    }
    ~Compositor()
    {
        weston.terminate();
        if (!weston.waitForFinished(5000))
            weston.kill();
        weston.waitForFinished();
    }
    // A user's Wayland session: the compositor's socket, no X11 unless display is given.
    QProcessEnvironment session(const QString& display = QString()) const
    {
        QProcessEnvironment env = withoutDisplay({}, runtime.path());
        env.insert(QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("qb-wayland"));
        env.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
        if (!display.isEmpty())
            env.insert(QStringLiteral("DISPLAY"), display);
        return env;
    }
    QTemporaryDir runtime;
    QProcess weston;
    QByteArray log;
    QString x11Display;
    bool ready = false;
};

const QString englishTitle = QStringLiteral("Quillbarrow MPEG-1/2 Audio Encoder Dialog");

} // namespace

class TestDialogEntryHosting : public QObject
{
    Q_OBJECT

private slots:
    void ownApplicationForEachCall()
    {
        const ProbeRun run =
            runProbe({QStringLiteral("--settings"), exampleSettings(), QStringLiteral("reject"),
                      QStringLiteral("accept"), QStringLiteral("close"), QStringLiteral("reject")},
                     userEnvironment(QStringLiteral("C"), QStringLiteral("offscreen")));
        QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
        QCOMPARE(run.calls.size(), 4);
        const int expected[] = {1001, 1000, 1001, 1001};
        for (int i = 0; i < 4; ++i) {
            const QJsonObject& call = run.calls[i];
            QCOMPARE(call["result"].toInt(), expected[i]);
            QCOMPARE(call["className"].toString(), QStringLiteral("MPAEncoderDlg"));
            QCOMPARE(call["title"].toString(), englishTitle);
            // A top-level window without a parent, 400 wide, and the application gone again.
            QCOMPARE(call["hasParent"].toBool(), false);
            QCOMPARE(call["width"].toInt(), 400);
            QCOMPARE(call["applicationLeft"].toBool(), false);
            QVERIFY(!call.contains("stayedOpen"));
            QVERIFY(call["tailUnchanged"].toBool());
            if (expected[i] == 1001)
                QVERIFY(call["recordUnchanged"].toBool());
        }
    }

    void noDisplayRefusedWithoutEndingTheHost_data()
    {
        QTest::addColumn<QStringList>("variables");
        QTest::newRow("DISPLAY unset, no Wayland") << QStringList{};
        QTest::newRow("DISPLAY names a server nobody runs")
            << QStringList{QStringLiteral("DISPLAY=") + deadDisplay()};
        QTest::newRow("QT_QPA_PLATFORM names no plugin")
            << QStringList{QStringLiteral("QT_QPA_PLATFORM=nosuchplugin")};
        QTest::newRow("a platform that is not probed (eglfs)")
            << QStringList{QStringLiteral("QT_QPA_PLATFORM=eglfs")};
        QTest::newRow("fallback list where none can start")
            << QStringList{QStringLiteral("QT_QPA_PLATFORM=wayland;xcb"),
                           QStringLiteral("DISPLAY=") + deadDisplay()};
        QTest::newRow("Wayland session without a compositor")
            << QStringList{QStringLiteral("XDG_SESSION_TYPE=wayland"),
                           QStringLiteral("WAYLAND_DISPLAY=wayland-nobody")};
    }
    void noDisplayRefusedWithoutEndingTheHost()
    {
        // Without a display the toolkit would end the process in its start-up; the entry must
        // answer 1 instead, change nothing, keep nothing loaded, and answer again next time.
        QFETCH(QStringList, variables);
        QTemporaryDir runtime;
        const QProcessEnvironment env = withoutDisplay(variables, runtime.path());
        const ProbeRun run = runProbe({QStringLiteral("--settings"), exampleSettings(),
                                       QStringLiteral("reject"), QStringLiteral("accept")},
                                      env);
        QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
        QCOMPARE(run.calls.size(), 2);
        for (const QJsonObject& call : run.calls) {
            QCOMPARE(call["result"].toInt(), 1);
            QVERIFY(!call.contains("title")); // no dialog was shown
            QVERIFY(call["recordUnchanged"].toBool());
            QCOMPARE(call["applicationLeft"].toBool(), false);
            QCOMPARE(call["companionsLeft"].toBool(), false);
        }

        // mpa-config: exit code 1 and one line that names the problem without offering the
        // invisible offscreen platform.
        QProcess config;
        config.setProcessEnvironment(env);
        config.start(mpaConfigPath(), {QStringLiteral("dialog"), exampleSettings()});
        QVERIFY(config.waitForFinished(60000));
        QCOMPARE(config.exitStatus(), QProcess::NormalExit);
        QCOMPARE(config.exitCode(), 1);
        const QString errors = QString::fromLocal8Bit(config.readAllStandardError());
        QCOMPARE(errors.count('\n'), 1);
        QVERIFY2(errors.startsWith(QStringLiteral("mpa-config: ")), qPrintable(errors));
        QVERIFY2(!errors.contains(QStringLiteral("offscreen")), qPrintable(errors));
    }

    void workingDisplayAfterFailedCalls()
    {
        // In one process: calls that find no display answer 1, and the next call with the X
        // server shows the dialog on it.
        if (!haveXServer())
            QB_MISSING_TOOL("xvfb-run, Xvfb or xauth is not installed");
        QTemporaryDir runtime;
        QProcessEnvironment env = withoutDisplay({}, runtime.path());
        const ProbeRun run =
            runProbeUnderX({QStringLiteral("--settings"), exampleSettings(),
                            QStringLiteral("env:DISPLAY=") + deadDisplay(),
                            QStringLiteral("reject"), QStringLiteral("unenv:DISPLAY"),
                            QStringLiteral("reject"), QStringLiteral("env:DISPLAY=@start"),
                            QStringLiteral("env:QT_QPA_PLATFORM=nosuchplugin"),
                            QStringLiteral("reject"), QStringLiteral("unenv:QT_QPA_PLATFORM"),
                            QStringLiteral("accept"), QStringLiteral("reject")},
                           env);
        QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
        QCOMPARE(run.calls.size(), 5);
        const int expected[] = {1, 1, 1, 1000, 1001};
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(run.calls[i]["result"].toInt(), expected[i]);
            QCOMPARE(run.calls[i]["companionsLeft"].toBool(), false);
        }
        QCOMPARE(run.calls[3]["platform"].toString(), QStringLiteral("xcb"));
        QCOMPARE(run.calls[3]["title"].toString(), englishTitle);
    }

    void secondCallWhileDialogOpenRefused_data()
    {
        QTest::addColumn<QStringList>("mode");
        QTest::newRow("own application object") << QStringList{};
        QTest::newRow("host's application object") << QStringList{QStringLiteral("--host-app")};
    }
    void secondCallWhileDialogOpenRefused()
    {
        // A host timer calls the entry while the dialog runs: 1 at once, no second window, no
        // record touched; the open dialog still checks each change and OK still waits for a
        // passing check.
        QFETCH(QStringList, mode);
        const ProbeRun run =
            runProbe(mode + QStringList{QStringLiteral("--settings"), exampleSettings(),
                                        QStringLiteral("reenter")},
                     userEnvironment(QStringLiteral("C"), QStringLiteral("offscreen")));
        QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
        QCOMPARE(run.calls.size(), mode.isEmpty() ? 1 : 2);
        const QJsonObject& call = run.calls[0];
        QCOMPARE(call["innerResult"].toInt(), 1);
        QVERIFY(!call.contains("innerDialogShown"));
        QCOMPARE(call["dialogsDuringInnerCall"].toInt(), 1);
        QCOMPARE(call["dialogsAfterInnerCall"].toInt(), 1);
        QVERIFY(call["innerRecordUnchanged"].toBool());
        QVERIFY(call["outerRecordUnchangedByInnerCall"].toBool());
        // Mono at 224 kbit/s is no Layer II format: reported, and OK refused.
        QVERIFY2(call["messagesAfterFailingChange"].toString().contains(
                     QStringLiteral("at most 192 kbit/s, not 224 kbit/s")),
                 qPrintable(call["messagesAfterFailingChange"].toString()));
        QCOMPARE(call["okRefused"].toBool(), true);
        // Stereo passes: OK takes the checked settings.
        QVERIFY(!call.contains("stayedOpen"));
        QCOMPARE(call["result"].toInt(), 1000);
        QCOMPARE(call["audioMode"].toInt(), 0);
        QCOMPARE(call["audioBitrate"].toInt(), 11);
        QCOMPARE(call["companionsLeft"].toBool(), false);
    }

    void waylandSession()
    {
        // The dialog on a Wayland compositor with an application object of its own, several
        // calls in one process; a call from inside it is refused there too.
        if (QStandardPaths::findExecutable(QStringLiteral("weston")).isEmpty())
            QB_MISSING_TOOL("weston is not installed");
        Compositor compositor;
        QVERIFY2(compositor.ready, compositor.log.constData());
        const ProbeRun run =
            runProbe({QStringLiteral("--settings"), exampleSettings(), QStringLiteral("reject"),
                      QStringLiteral("accept"), QStringLiteral("reenter")},
                     compositor.session());
        QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
        QCOMPARE(run.calls.size(), 3);
        const int expected[] = {1001, 1000, 1000};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(run.calls[i]["platform"].toString(), QStringLiteral("wayland"));
            QCOMPARE(run.calls[i]["result"].toInt(), expected[i]);
            QCOMPARE(run.calls[i]["title"].toString(), englishTitle);
            QCOMPARE(run.calls[i]["applicationLeft"].toBool(), false);
        }
        QCOMPARE(run.calls[2]["innerResult"].toInt(), 1);
        QCOMPARE(run.calls[2]["okRefused"].toBool(), true);
    }

    void waylandSessionWithX11Parent_data()
    {
        QTest::addColumn<QStringList>("window");
        QTest::addColumn<QString>("platform");
        QTest::addColumn<bool>("transient");
        // An X11 host (under Xwayland) passes its window: the call runs on X11, transient for it.
        QTest::newRow("X11 window given: X11")
            << QStringList{QStringLiteral("--window"), QStringLiteral("100,50,801,601")} << "xcb"
            << true;
        // No window, or one the X server does not know: Wayland, as the toolkit would choose.
        QTest::newRow("no window: Wayland") << QStringList{} << "wayland" << false;
        QTest::newRow("unknown window: Wayland")
            << QStringList{QStringLiteral("--bad-window")} << "wayland" << false;
    }
    void waylandSessionWithX11Parent()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("weston")).isEmpty())
            QB_MISSING_TOOL("weston is not installed");
        if (!haveXServer())
            QB_MISSING_TOOL("xvfb-run, Xvfb or xauth is not installed");
        QFETCH(QStringList, window);
        QFETCH(QString, platform);
        QFETCH(bool, transient);
        Compositor compositor;
        QVERIFY2(compositor.ready, compositor.log.constData());
        // xvfb-run sets DISPLAY for the probe: a Wayland session with an X server beside it.
        const ProbeRun run =
            runProbeUnderX(window + QStringList{QStringLiteral("--settings"), exampleSettings(),
                                                QStringLiteral("reject"), QStringLiteral("accept")},
                           compositor.session());
        QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
        QCOMPARE(run.calls.size(), 2);
        QCOMPARE(run.calls[0]["result"].toInt(), 1001);
        QCOMPARE(run.calls[1]["result"].toInt(), 1000);
        for (const QJsonObject& call : run.calls) {
            QCOMPARE(call["platform"].toString(), platform);
            if (transient) {
                QCOMPARE(call["xTransientFor"].toInteger(), call["parentWindow"].toInteger());
                QCOMPARE(call["x"].toInt(), 300);
                QCOMPARE(call["y"].toInt(), 100);
            } else {
                QCOMPARE(call["transientParent"].toInteger(), 0);
            }
        }
    }

    void xwaylandHostWindow()
    {
        // An X11 host under Xwayland in a Wayland session passes its window: the dialog runs on
        // X11 for that call, modal and transient for the host's window.
        if (QStandardPaths::findExecutable(QStringLiteral("weston")).isEmpty() ||
            QStandardPaths::findExecutable(QStringLiteral("Xwayland")).isEmpty())
            QB_MISSING_TOOL("weston or Xwayland is not installed");
        Compositor compositor(true);
        QVERIFY2(compositor.ready, compositor.log.constData());
        const ProbeRun run = runProbe({QStringLiteral("--window"), QStringLiteral("100,50,801,601"),
                                       QStringLiteral("--settings"), exampleSettings(),
                                       QStringLiteral("reject"), QStringLiteral("accept")},
                                      compositor.session(compositor.x11Display));
        QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
        QCOMPARE(run.calls.size(), 2);
        QCOMPARE(run.calls[0]["result"].toInt(), 1001);
        QCOMPARE(run.calls[1]["result"].toInt(), 1000);
        for (const QJsonObject& call : run.calls) {
            QCOMPARE(call["platform"].toString(), QStringLiteral("xcb"));
            QCOMPARE(call["xTransientFor"].toInteger(), call["parentWindow"].toInteger());
            QCOMPARE(call["modality"].toInt(), int(Qt::ApplicationModal));
            // Where it appears is the compositor's choice: Weston's X11 window manager places
            // X11 windows itself, whatever position the dialog asks for.
        }
    }

    void userLanguage_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("title");
        QTest::newRow("German") << "de_DE.UTF-8"
                                << QStringLiteral(
                                       "Quillbarrow MPEG-1/2-Audioencoder – Einstellungen");
        QTest::newRow("Japanese") << "ja_JP.UTF-8"
                                  << QStringLiteral(
                                         "Quillbarrow MPEG-1/2 オーディオエンコーダー設定");
        QTest::newRow("French") << "fr_FR.UTF-8" << englishTitle;
        QTest::newRow("English") << "en_US.UTF-8" << englishTitle;
    }
    void userLanguage()
    {
        // The probe's own folder has no translation: it is found beside the module.
        QFETCH(QString, lang);
        QFETCH(QString, title);
        const ProbeRun run = runProbe({QStringLiteral("--settings"), exampleSettings(),
                                       QStringLiteral("reject"), QStringLiteral("accept")},
                                      userEnvironment(lang, QStringLiteral("offscreen")));
        QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
        QCOMPARE(run.calls.size(), 2);
        QCOMPARE(run.calls[0]["result"].toInt(), 1001);
        QCOMPARE(run.calls[1]["result"].toInt(), 1000);
        // Both calls translated: the second application object gets the translation again.
        QCOMPARE(run.calls[0]["title"].toString(), title);
        QCOMPARE(run.calls[1]["title"].toString(), title);
    }

    void hostApplicationKeepsTranslationUntilUnload()
    {
        // A host with its own application object and a German user: each call translates, the
        // translation stays installed between calls and goes with the module.
        const ProbeRun run =
            runProbe({QStringLiteral("--host-app"), QStringLiteral("--settings"), exampleSettings(),
                      QStringLiteral("reject"), QStringLiteral("accept")},
                     userEnvironment(QStringLiteral("de_DE.UTF-8"), QStringLiteral("offscreen")));
        QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
        QCOMPARE(run.calls.size(), 3);
        QCOMPARE(run.calls[0]["result"].toInt(), 1001);
        QCOMPARE(run.calls[1]["result"].toInt(), 1000);
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(run.calls[i]["title"].toString(),
                     QStringLiteral("Quillbarrow MPEG-1/2-Audioencoder – Einstellungen"));
            QCOMPARE(run.calls[i]["applicationLeft"].toBool(), true);
        }
        QCOMPARE(run.calls[2]["afterCalls"].toString(), QStringLiteral("&Vorgabe:"));
        QCOMPARE(run.calls[2]["afterUnload"].toString(), QStringLiteral("&Preset:"));
    }

    void centredOverNativeWindow_data()
    {
        QTest::addColumn<QString>("window"); // x,y,width,height
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        // left 100, top 50, right 901, bottom 651: (1001 / 2) - 200, (701 / 2) - 250.
        QTest::newRow("halves truncated") << "100,50,801,601" << 300 << 100;
        // A window lower than the dialog puts it partly above the screen: no clamping.
        QTest::newRow("small window near the top") << "7,9,640,480" << 127 << -1;
    }
    void centredOverNativeWindow()
    {
        if (!haveXServer())
            QB_MISSING_TOOL("xvfb-run, Xvfb or xauth is not installed");
        QFETCH(QString, window);
        QFETCH(int, x);
        QFETCH(int, y);
        const ProbeRun run =
            runProbeUnderX({QStringLiteral("--window"), window, QStringLiteral("--settings"),
                            exampleSettings(), QStringLiteral("reject"), QStringLiteral("accept")},
                           userEnvironment(QStringLiteral("C"), QStringLiteral("xcb")));
        QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
        QCOMPARE(run.calls.size(), 2);
        QCOMPARE(run.calls[0]["result"].toInt(), 1001);
        QCOMPARE(run.calls[1]["result"].toInt(), 1000);
        for (const QJsonObject& call : run.calls) {
            QCOMPARE(call["platform"].toString(), QStringLiteral("xcb"));
            const qint64 parent = call["parentWindow"].toInteger();
            QVERIFY(parent != 0);
            // Transient for the host's window, modal, and where the X server says it is.
            QCOMPARE(call["transientParent"].toInteger(), parent);
            QCOMPARE(call["xTransientFor"].toInteger(), parent);
            QCOMPARE(call["modality"].toInt(), int(Qt::ApplicationModal));
            QCOMPARE(call["x"].toInt(), x);
            QCOMPARE(call["y"].toInt(), y);
            QCOMPARE(call["xX"].toInt(), x);
            QCOMPARE(call["xY"].toInt(), y);
            QCOMPARE(call["xWidth"].toInt(), 400);
        }
    }

    void unknownNativeWindowOpensWithoutParent()
    {
        if (!haveXServer())
            QB_MISSING_TOOL("xvfb-run, Xvfb or xauth is not installed");
        const ProbeRun run =
            runProbeUnderX({QStringLiteral("--bad-window"), QStringLiteral("close")},
                           userEnvironment(QStringLiteral("C"), QStringLiteral("xcb")));
        QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
        QCOMPARE(run.calls.size(), 1);
        QCOMPARE(run.calls[0]["result"].toInt(), 1001);
        QCOMPARE(run.calls[0]["transientParent"].toInteger(), 0);
        QVERIFY(run.calls[0]["xTransientFor"].toInteger() !=
                run.calls[0]["parentWindow"].toInteger());
    }

    void nativeWindowIgnoredWhereThePlatformHasNone()
    {
        // An X window exists, but the toolkit draws offscreen: no foreign parent there.
        if (!haveXServer())
            QB_MISSING_TOOL("xvfb-run, Xvfb or xauth is not installed");
        const ProbeRun run =
            runProbeUnderX({QStringLiteral("--window"), QStringLiteral("100,50,801,601"),
                            QStringLiteral("reject")},
                           userEnvironment(QStringLiteral("C"), QStringLiteral("offscreen")));
        QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
        QCOMPARE(run.calls.size(), 1);
        QCOMPARE(run.calls[0]["result"].toInt(), 1001);
        QCOMPARE(run.calls[0]["platform"].toString(), QStringLiteral("offscreen"));
        QCOMPARE(run.calls[0]["transientParent"].toInteger(), 0);
    }
};

QTEST_GUILESS_MAIN(TestDialogEntryHosting)
#include "tst_dialog_entry_hosting.moc"
