// SPDX-License-Identifier: MIT
// Renders the dialog in both skins, with and without the banner, to PNG files in
// <build>/screenshots for a look by eye, and checks what can be checked without one: the
// controls lie inside the dialog and inside their frames, nothing overlaps the tab widget.
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <memory>

#include "dialog_test_support.h"

class DialogLookTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void render_data();
    void render();

private:
    FakeEncoder fake;
    std::unique_ptr<BindingGuard> binding;
    QString folder;
};

void DialogLookTest::initTestCase()
{
    QVERIFY2(fake.open(), "the stand-in encoder library is not on the library path");
    binding = std::make_unique<BindingGuard>();
    const QByteArray build = qgetenv("QB_BUILD_DIR");
    folder = (build.isEmpty() ? QDir::currentPath() : QString::fromLocal8Bit(build)) +
             QStringLiteral("/screenshots");
    QVERIFY(QDir().mkpath(folder));
}

void DialogLookTest::cleanupTestCase()
{
    binding.reset();
}

void DialogLookTest::render_data()
{
    QTest::addColumn<QString>("skin");
    QTest::addColumn<bool>("banner");

    QTest::newRow("default") << "default" << true;
    QTest::newRow("default-nobanner") << "default" << false;
    QTest::newRow("metal") << "metal" << true;
    QTest::newRow("metal-nobanner") << "metal" << false;
}

namespace {

// The widget's rectangle in the coordinates of ancestor.
QRect rectIn(const QWidget* widget, const QWidget* ancestor)
{
    return QRect(widget->mapTo(ancestor, QPoint(0, 0)), widget->size());
}

} // namespace

void DialogLookTest::render()
{
    QFETCH(QString, skin);
    QFETCH(bool, banner);

    fake.reset();
    fake.addMessage("wrn_printf", "Joint stereo is unusual for this target.");
    fake.addMessage("err_printf", "%d kbit/s is above the limit of the target.", FakeIntArg, 448);
    fake.addMessage("inf_printf", "Target: %s", FakeTextArg, 0, "MPEG-2 DVD");

    MPASettings record = hostRecord();
    record.audio_type = MPA_PRESET_MPEG2_DVD;
    unsigned flags = BasicPageFlag | FileButtonsFlag | ColouredMessagesFlag;
    if (!banner)
        flags |= HideBannerFlag;
    MPAEncoderDlg dlg(&record, flags);
    dlg.setSkin(skin);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QCoreApplication::processEvents();

    const QString file = folder + QStringLiteral("/dialog-%1.png").arg(QTest::currentDataTag());
    QVERIFY(dlg.grab().save(file));

    // Everything visible lies within the dialog, and the tab widget within the splitter.
    for (const char* name :
         {"presetFrame", "splitter", "buttonFrame", "tabWidget", "errorLog", "presetList",
          "buttonOk", "buttonCancel", "buttonLoad", "buttonSave", "presetButton"}) {
        auto* widget = dlg.findChild<QWidget*>(QLatin1String(name));
        QVERIFY(widget);
        QVERIFY2(dlg.rect().contains(rectIn(widget, &dlg)), name);
    }
    auto* tabWidget = child<QTabWidget>(&dlg, "tabWidget");
    auto* splitter = child<QSplitter>(&dlg, "splitter");
    QVERIFY(splitter->rect().contains(rectIn(tabWidget, splitter)));
    // The page inside the tab is not cut off at the right.
    QWidget* page = tabWidget->widget(0);
    QVERIFY(page);
    QVERIFY2(rectIn(page, &dlg).right() <= rectIn(tabWidget, &dlg).right(),
             qPrintable(QStringLiteral("page %1 tab %2")
                            .arg(rectIn(page, &dlg).right())
                            .arg(rectIn(tabWidget, &dlg).right())));
    for (const char* name : {"presetList", "presetButton", "buttonLoad", "buttonSave"}) {
        auto* widget = dlg.findChild<QWidget*>(QLatin1String(name));
        QVERIFY2(rectIn(child<QWidget>(&dlg, "presetFrame"), &dlg).contains(rectIn(widget, &dlg)),
                 name);
    }
    QCOMPARE(child<QLabel>(&dlg, "bannerFrame")->isVisible(), banner);

    // The frames line up: the splitter's info window and tab widget span the dialog's width
    // like the preset and button frames do.
    const int right = rectIn(child<QWidget>(&dlg, "presetFrame"), &dlg).right();
    QCOMPARE(rectIn(child<QWidget>(&dlg, "buttonFrame"), &dlg).right(), right);
    QCOMPARE(rectIn(child<QWidget>(&dlg, "infoFrame"), &dlg).right(), right);
    QCOMPARE(rectIn(tabWidget, &dlg).right(), right);

    // The light message colours stay on black in every skin.
    auto* errorLog = child<QTextEdit>(&dlg, "errorLog");
    const QImage log = errorLog->viewport()->grab().toImage();
    const QColor background = log.pixelColor(log.width() - 4, log.height() / 2);
    QVERIFY2(background.lightness() < 16, qPrintable(background.name()));

    // A taller dialog gives the room to the settings page.
    const int tabHeight = tabWidget->height();
    dlg.resize(dlg.width(), dlg.height() + 200);
    QTRY_VERIFY(tabWidget->height() > tabHeight + 100);
}

QTEST_MAIN(DialogLookTest)
#include "tst_dialog_look.moc"
