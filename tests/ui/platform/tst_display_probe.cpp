// SPDX-License-Identifier: MIT
// startablePlatform(): the platform entry the toolkit would start on, decided from the
// environment before the toolkit tries (a platform that cannot start ends the process inside
// the toolkit). Here without any display server: a dead X display, an empty Wayland runtime
// folder; the answers with a live X server or compositor are tested end to end in tests/ui/dialog.
// The native window's rectangle refuses what it cannot ask about.
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cstdlib>

#include "display_probe.h"
#include "native_window.h"

using Vars = QMap<QString, QString>;

namespace {

// A display number that no X server on this machine serves.
QString deadDisplay()
{
    for (int n = 7391;; ++n)
        if (!QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)) &&
            !QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
            return QStringLiteral(":%1").arg(n);
}

const char* const displayVariables[] = {"QT_QPA_PLATFORM", "DISPLAY",          "WAYLAND_DISPLAY",
                                        "WAYLAND_SOCKET",  "XDG_SESSION_TYPE", "XDG_RUNTIME_DIR"};

// Sets the display variables for one test and puts the process's own back afterwards.
class DisplayEnvironment
{
public:
    DisplayEnvironment(const Vars& vars, const QString& runtimeDir)
    {
        for (const char* name : displayVariables) {
            if (qEnvironmentVariableIsSet(name))
                saved.insert(QString::fromLatin1(name), qgetenv(name));
            qunsetenv(name);
        }
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimeDir));
        for (auto it = vars.begin(); it != vars.end(); ++it) {
            const QByteArray value = it.value() == QLatin1String("@dead") ? deadDisplay().toLatin1()
                                                                          : it.value().toUtf8();
            qputenv(it.key().toLatin1().constData(), value);
        }
    }
    ~DisplayEnvironment()
    {
        releaseDisplayProbe();
        for (const char* name : displayVariables)
            qunsetenv(name);
        for (auto it = saved.begin(); it != saved.end(); ++it)
            qputenv(it.key().toLatin1().constData(), it.value());
    }
    DisplayEnvironment(const DisplayEnvironment&) = delete;
    DisplayEnvironment& operator=(const DisplayEnvironment&) = delete;

private:
    QMap<QString, QByteArray> saved;
};

} // namespace

class TestDisplayProbe : public QObject
{
    Q_OBJECT

private slots:
    void withoutDisplayServer_data()
    {
        QTest::addColumn<Vars>("vars");
        QTest::addColumn<uint>("x11Parent");
        QTest::addColumn<QString>("platform"); // empty: none can start
        QTest::newRow("offscreen") << Vars{{"QT_QPA_PLATFORM", "offscreen"}} << 0u << "offscreen";
        QTest::newRow("arguments are kept")
            << Vars{{"QT_QPA_PLATFORM", "offscreen:fontengine=freetype"}} << 0u
            << "offscreen:fontengine=freetype";
        QTest::newRow("minimal") << Vars{{"QT_QPA_PLATFORM", "minimal"}} << 0u << "minimal";
        QTest::newRow("unknown plugin") << Vars{{"QT_QPA_PLATFORM", "nosuchplugin"}} << 0u << "";
        QTest::newRow("a plugin that is never probed")
            << Vars{{"QT_QPA_PLATFORM", "eglfs"}} << 0u << "";
        QTest::newRow("fallback after an unknown plugin")
            << Vars{{"QT_QPA_PLATFORM", "nosuchplugin;offscreen"}} << 0u << "offscreen";
        QTest::newRow("xcb without DISPLAY") << Vars{{"QT_QPA_PLATFORM", "xcb"}} << 0u << "";
        QTest::newRow("xcb with an empty DISPLAY")
            << Vars{{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", ""}} << 0u << "";
        QTest::newRow("xcb on a dead display")
            << Vars{{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", "@dead"}} << 0u << "";
        QTest::newRow("a dead display falls back")
            << Vars{{"QT_QPA_PLATFORM", "xcb;offscreen"}, {"DISPLAY", "@dead"}} << 0u
            << "offscreen";
        QTest::newRow("no compositor behind WAYLAND_DISPLAY falls back")
            << Vars{{"QT_QPA_PLATFORM", "wayland;offscreen"}, {"WAYLAND_DISPLAY", "wayland-9"}}
            << 0u << "offscreen";
        QTest::newRow("a parent window without an X server")
            << Vars{{"QT_QPA_PLATFORM", "wayland;offscreen"}, {"DISPLAY", "@dead"}} << 4194305u
            << "offscreen";
        QTest::newRow("default order, no display at all") << Vars{} << 0u << "";
        QTest::newRow("default order in a Wayland session, no display at all")
            << Vars{{"XDG_SESSION_TYPE", "wayland"}, {"DISPLAY", "@dead"}} << 0u << "";
    }
    void withoutDisplayServer()
    {
        QFETCH(Vars, vars);
        QFETCH(uint, x11Parent);
        QFETCH(QString, platform);
        QTemporaryDir runtime;
        QVERIFY(runtime.isValid());
        DisplayEnvironment environment(vars, runtime.path());
        QCOMPARE(QString::fromStdString(startablePlatform(x11Parent)), platform);
    }

    void nativeWindowRefusals()
    {
        // No connection, no window or nowhere to write: false, and the rectangle untouched.
        NativeWindowRect rect;
        rect.left = 11;
        rect.top = 12;
        rect.right = 13;
        rect.bottom = 14;
        int connection = 0; // any non-null pointer; never used when the window is 0
        QVERIFY(!nativeWindowRect(nullptr, 4194305u, &rect));
        QVERIFY(!nativeWindowRect(&connection, 0, &rect));
        QVERIFY(!nativeWindowRect(nullptr, 4194305u, nullptr));
        QCOMPARE(rect.left, 11);
        QCOMPARE(rect.top, 12);
        QCOMPARE(rect.right, 13);
        QCOMPARE(rect.bottom, 14);
    }
};

QTEST_GUILESS_MAIN(TestDisplayProbe)
#include "tst_display_probe.moc"
