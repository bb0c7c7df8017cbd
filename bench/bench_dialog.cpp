// SPDX-License-Identifier: MIT
// Dialog start-up and interaction: the time from the MPAConfigDialog call to the dialog's first
// painted frame, against a bare QDialog with the same number of widgets made the same way (an
// application object of its own, built inside the timed call), for the first and the second
// dialog of a process; the cost of one user change end to end; the peak resident memory.
//
//   qb_bench_dialog module MODULE CHANGES     two MPAConfigDialog calls; CHANGES clicks on
//                                              the copyright box in the first dialog
//   qb_bench_dialog bare WIDGETS              two bare dialogs of WIDGETS widgets
//   qb_bench_dialog module-host MODULE        the same two calls with HostApplicationFlag,
//                                              under an application object made before the
//                                              timed calls (as a host that runs Qt has one)
//   qb_bench_dialog bare-host WIDGETS         two bare dialogs under such an application object
//
// Prints one JSON object: first_ms, second_ms, widgets, change_us (one entry per click),
// maxrss_kb.
//
// The first painted frame is caught with a routine that Qt calls from every application
// object's constructor (qAddPreRoutine): it installs an event filter that waits for the paint
// event of the dialog window and then, once that paint and its flush have run (a zero timer
// after the paint event), takes the time and closes the dialog.
#include <sys/resource.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "module.h"
#include "qb_config_mpa.h"

namespace {

using Clock = std::chrono::steady_clock;

Clock::time_point g_callStart;
double g_paintMs = -1;
int g_widgets = 0;
int g_changes = 0;
std::vector<double> g_changeUs;

void runChanges(QDialog* dialog)
{
    auto* box = dialog->findChild<QCheckBox*>(QStringLiteral("copyrightCheck"));
    if (box == nullptr || !box->isEnabled())
        return;
    for (int i = 0; i < g_changes; ++i) {
        const auto t0 = Clock::now();
        QTest::mouseClick(box, Qt::LeftButton);
        g_changeUs.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    }
}

class FirstPaint : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && g_paintMs < 0) {
            auto* dialog = qobject_cast<QDialog*>(watched);
            if (dialog != nullptr && dialog->isWindow() && !pending_) {
                pending_ = true;
                QPointer<QDialog> guard(dialog);
                QTimer::singleShot(0, dialog, [this, guard] {
                    pending_ = false;
                    if (!guard)
                        return;
                    g_paintMs =
                        std::chrono::duration<double, std::milli>(Clock::now() - g_callStart)
                            .count();
                    g_widgets = int(guard->findChildren<QWidget*>().size());
                    runChanges(guard);
                    guard->reject();
                });
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool pending_ = false;
};

void installFilter()
{
    // Called from each application object's constructor; the filter is its child.
    QCoreApplication::instance()->installEventFilter(new FirstPaint(QCoreApplication::instance()));
}

// The bare dialog: labels, lists, check boxes, buttons, a text box and frames in a grid, added
// until the dialog holds as many widgets as the module's.
void fillBare(QDialog& d, int widgets)
{
    auto* grid = new QGridLayout(&d);
    for (int i = 0; int(d.findChildren<QWidget*>().size()) < widgets; ++i) {
        QWidget* w = nullptr;
        switch (i % 6) {
        case 0:
            w = new QLabel(QStringLiteral("Label %1").arg(i));
            break;
        case 1: {
            auto* c = new QComboBox;
            for (int k = 0; k < 14; ++k)
                c->addItem(QString::number(32 * (k + 1)));
            w = c;
            break;
        }
        case 2:
            w = new QCheckBox(QStringLiteral("Option %1").arg(i));
            break;
        case 3:
            w = new QPushButton(QStringLiteral("Button %1").arg(i));
            break;
        case 4:
            w = i == 4 ? static_cast<QWidget*>(new QTextEdit) : new QFrame;
            break;
        default:
            w = new QFrame;
            break;
        }
        grid->addWidget(w, i / 4, i % 4);
    }
    d.resize(400, 500);
}

int runBare(int widgets)
{
    int argc = 1;
    char name[] = "qb_bench_dialog";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    QDialog d;
    fillBare(d, widgets);
    d.show();
    d.activateWindow();
    return d.exec();
}

void printResult(double first, double second, int widgets)
{
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    std::printf("{\"first_ms\": %.3f, \"second_ms\": %.3f, \"widgets\": %d, \"change_us\": [",
                first, second, widgets);
    for (size_t i = 0; i < g_changeUs.size(); ++i)
        std::printf("%s%.2f", i ? ", " : "", g_changeUs[i]);
    std::printf("], \"maxrss_kb\": %ld}\n", ru.ru_maxrss);
}

// The dialog entry of the module at path, as a host resolves it; null (reported) on failure.
MPAConfigDialogFn openDialogEntry(const char* path)
{
    // The module stays loaded until the process ends.
    static Module module;
    std::string error;
    if (!openModule(path, module, error)) {
        std::fprintf(stderr, "qb_bench_dialog: %s\n", error.c_str());
        return nullptr;
    }
    return module.dialog;
}

// Settings that pass the check: MPEG-1, 48 kHz, Layer II stereo, 224 kbit/s.
MPASettings benchSettings()
{
    MPASettings settings{};
    settings.audio_frequency = 48000;
    settings.audio_layer = 2;
    settings.psych_model = 1;
    settings.audio_bitrate = 11;
    settings.original = 1;
    return settings;
}

} // namespace

int main(int argc, char** argv)
{
    qAddPreRoutine(installFilter);
    if (argc == 4 && std::strcmp(argv[1], "module") == 0) {
        const MPAConfigDialogFn dialog = openDialogEntry(argv[2]);
        if (dialog == nullptr)
            return 1;
        static MPASettings settings = benchSettings();
        const uint32_t flags = BasicPageFlag | FileButtonsFlag | ColouredMessagesFlag;
        double ms[2] = {-1, -1};
        int widgets = 0;
        for (int i = 0; i < 2; ++i) {
            g_paintMs = -1;
            g_changes = i == 0 ? std::atoi(argv[3]) : 0;
            g_callStart = Clock::now();
            const int32_t r = dialog(&settings, flags, nullptr);
            if (r == MPA_DIALOG_NOT_SHOWN) {
                std::fprintf(stderr, "qb_bench_dialog: the dialog was not shown\n");
                return 1;
            }
            ms[i] = g_paintMs;
            if (i == 0)
                widgets = g_widgets;
        }
        printResult(ms[0], ms[1], widgets);
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "module-host") == 0) {
        int appArgc = 1;
        char name[] = "qb_bench_dialog";
        char* appArgv[] = {name, nullptr};
        QApplication app(appArgc, appArgv);
        const MPAConfigDialogFn dialog = openDialogEntry(argv[2]);
        if (dialog == nullptr)
            return 1;
        static MPASettings settings = benchSettings();
        const uint32_t flags =
            BasicPageFlag | FileButtonsFlag | ColouredMessagesFlag | HostApplicationFlag;
        double ms[2] = {-1, -1};
        int widgets = 0;
        for (int i = 0; i < 2; ++i) {
            g_paintMs = -1;
            g_callStart = Clock::now();
            if (dialog(&settings, flags, &app) == MPA_DIALOG_NOT_SHOWN) {
                std::fprintf(stderr, "qb_bench_dialog: the dialog was not shown\n");
                return 1;
            }
            ms[i] = g_paintMs;
            if (i == 0)
                widgets = g_widgets;
        }
        printResult(ms[0], ms[1], widgets);
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "bare-host") == 0) {
        int appArgc = 1;
        char name[] = "qb_bench_dialog";
        char* appArgv[] = {name, nullptr};
        QApplication app(appArgc, appArgv);
        const int widgets = std::atoi(argv[2]);
        double ms[2] = {-1, -1};
        int counted = 0;
        for (int i = 0; i < 2; ++i) {
            g_paintMs = -1;
            g_callStart = Clock::now();
            {
                QDialog d;
                fillBare(d, widgets);
                d.show();
                d.activateWindow();
                d.exec();
            }
            ms[i] = g_paintMs;
            if (i == 0)
                counted = g_widgets;
        }
        printResult(ms[0], ms[1], counted);
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "bare") == 0) {
        const int widgets = std::atoi(argv[2]);
        double ms[2] = {-1, -1};
        int counted = 0;
        for (int i = 0; i < 2; ++i) {
            g_paintMs = -1;
            g_callStart = Clock::now();
            runBare(widgets);
            ms[i] = g_paintMs;
            if (i == 0)
                counted = g_widgets;
        }
        printResult(ms[0], ms[1], counted);
        return 0;
    }
    std::fprintf(stderr, "usage: qb_bench_dialog module MODULE CHANGES | bare WIDGETS |\n"
                         "       module-host MODULE | bare-host WIDGETS\n");
    return 2;
}
