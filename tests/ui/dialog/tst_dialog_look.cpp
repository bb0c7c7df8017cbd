// SPDX-License-Identifier: MIT
// Renders the dialog in both skins, with and without the banner, to PNG files in
// <build>/screenshots for a look by eye, and checks what can be checked without one: the
// controls lie inside the dialog and inside their frames, nothing overlaps the tab widget, no
// text is cut, the settings page needs no horizontal scrolling and the info window shows two
// full lines. CTest runs it once per user language (English, German, Japanese), and once more per
// language at the scale factors 1.5 and 2 of HiDPI screens.
#include <QAbstractTextDocumentLayout>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTextLayout>
#include <memory>

#include "dialog_test_support.h"
#include "language_run.h"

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
    LanguageRun language;
};

void DialogLookTest::initTestCase()
{
    QString why;
    QVERIFY2(language.setUp(&why), qPrintable(why));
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
    releaseLocalizationLibrary();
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

QString describe(const QWidget* widget, const QString& text, int need, int room)
{
    return QStringLiteral("%1 \"%2\" needs %3 px, has %4")
        .arg(widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                            : widget->objectName(),
             text)
        .arg(need)
        .arg(room);
}

// Every visible text of the dialog that does not fit its widget: a label's text (a word-wrapped
// one by its height), a check box's text, every row of a list in the list's text field, a
// tab's text.
QStringList cutTexts(const QWidget* dlg)
{
    QStringList cut;
    for (const QLabel* label : dlg->findChildren<QLabel*>()) {
        if (!label->isVisible() || label->text().isEmpty())
            continue;
        if (label->wordWrap()) {
            const int need = label->heightForWidth(label->width());
            if (need > label->height())
                cut << describe(label, label->text(), need, label->height()) + " high";
        } else if (label->sizeHint().width() > label->width()) {
            cut << describe(label, label->text(), label->sizeHint().width(), label->width());
        }
    }
    for (const QCheckBox* box : dlg->findChildren<QCheckBox*>()) {
        if (box->isVisible() && box->sizeHint().width() > box->width())
            cut << describe(box, box->text(), box->sizeHint().width(), box->width());
    }
    for (const QComboBox* list : dlg->findChildren<QComboBox*>()) {
        if (!list->isVisible())
            continue;
        QStyleOptionComboBox option;
        option.initFrom(list);
        option.editable = list->isEditable();
        option.frame = list->hasFrame();
        option.subControls = QStyle::SC_All;
        const QRect field = list->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                          QStyle::SC_ComboBoxEditField, list);
        for (int row = 0; row < list->count(); ++row) {
            const int need = list->fontMetrics().horizontalAdvance(list->itemText(row));
            if (need > field.width())
                cut << describe(list, list->itemText(row), need, field.width());
        }
    }
    // A tab bar narrower than it asks for squeezes (and elides) its tabs' texts.
    for (const QTabBar* bar : dlg->findChildren<QTabBar*>()) {
        if (bar->isVisible() && bar->sizeHint().width() > bar->width())
            cut << describe(bar, bar->tabText(0), bar->sizeHint().width(), bar->width());
    }
    return cut;
}

// The bottom of the window's second line of text (wrapped lines count), in viewport
// coordinates; -1 when it holds fewer lines.
int secondLineBottom(const QTextEdit* window)
{
    const QTextDocument* document = window->document();
    int lines = 0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        const QRectF box = document->documentLayout()->blockBoundingRect(block);
        const QTextLayout* layout = block.layout();
        for (int i = 0; layout && i < layout->lineCount(); ++i) {
            if (++lines == 2) {
                const QRectF line = layout->lineAt(i).rect().translated(box.topLeft());
                return qCeil(line.bottom()) - window->verticalScrollBar()->value();
            }
        }
    }
    return -1;
}

} // namespace

void DialogLookTest::render()
{
    QFETCH(QString, skin);
    QFETCH(bool, banner);

    // Messages of the encoder library's own, which the localization library translates.
    fake.reset();
    fake.addMessage("wrn_printf", "%s normally uses plain stereo mode", FakeTextArg, 0,
                    "MPEG-2 DVD");
    fake.addMessage("err_printf", "Layer 2 mono allows at most 192 kbit/s, not %d kbit/s",
                    FakeIntArg, 384);
    fake.addMessage("inf_printf", "Frame size %d bytes", FakeIntArg, 768);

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

    // A run under a scale factor (QT_SCALE_FACTOR) names it in its files: "-x2" for 2.
    const QString scale = qEnvironmentVariable("QT_SCALE_FACTOR");
    const QString file =
        folder + QStringLiteral("/dialog-%1%2%3.png")
                     .arg(QLatin1String(QTest::currentDataTag()), language.suffix(),
                          scale.isEmpty() ? QString() : "-x" + scale);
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

    // Nothing is cut, the page fits the width of its scroll area, and the info window shows
    // the first two lines of its messages in full.
    QStringList problems = cutTexts(&dlg);
    for (const QAbstractScrollArea* area : dlg.findChildren<QAbstractScrollArea*>()) {
        if (area->horizontalScrollBar()->isVisible())
            problems << QStringLiteral("%1 scrolls sideways").arg(area->objectName());
    }
    auto* scrollArea = dlg.findChild<QScrollArea*>();
    QVERIFY(scrollArea);
    if (scrollArea->widget()->width() > scrollArea->viewport()->width())
        problems << QStringLiteral("page %1 px wide, its scroll area %2")
                        .arg(scrollArea->widget()->width())
                        .arg(scrollArea->viewport()->width());
    QVERIFY(errorLog->document()->blockCount() >= 2);
    const int bottom = secondLineBottom(errorLog);
    if (bottom < 0 || bottom > errorLog->viewport()->height())
        problems << QStringLiteral("second line of the info window ends at %1, window %2 high")
                        .arg(bottom)
                        .arg(errorLog->viewport()->height());
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join("; ")));

    // A taller dialog gives the room to the settings page.
    const int tabHeight = tabWidget->height();
    dlg.resize(dlg.width(), dlg.height() + 200);
    QTRY_VERIFY(tabWidget->height() > tabHeight + 100);
}

QTEST_MAIN(DialogLookTest)
#include "tst_dialog_look.moc"
