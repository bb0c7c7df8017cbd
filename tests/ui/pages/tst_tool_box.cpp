// SPDX-License-Identifier: MIT
// ToolBox: sections open on adding, close and open with their header button, pack at the top of
// a scroll area, and keep their titles as passed.
#include <QtTest>

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include "page_test_support.h"
#include "tool_box.h"

namespace {

// The header widgets of one section, borrowed from the ToolBox that holds them, so a Section must
// not outlive its box. A pointer stays null when the grid cell is empty or holds a widget of
// another type.
struct Section
{
    QPushButton* button = nullptr;
    QLabel* title = nullptr;
};

// Goes through the scroll area to the layout of the widget it scrolls. The result is null when the
// box has no scroll area or when that layout is not a grid.
QGridLayout* itemLayoutOf(ToolBox& box)
{
    auto* scrollArea = box.findChild<QScrollArea*>();
    return scrollArea ? qobject_cast<QGridLayout*>(scrollArea->widget()->layout()) : nullptr;
}

// The header of the section whose page is page: the widgets in the grid row above it.
Section sectionOf(ToolBox& box, QWidget* page)
{
    Section section;
    QGridLayout* grid = itemLayoutOf(box);
    int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
    // A page that is not in the grid has index -1, which leaves the four numbers at zero. The
    // lookups below then ask for row -1, find nothing, and both pointers stay null.
    grid->getItemPosition(grid->indexOf(page), &row, &column, &rowSpan, &columnSpan);
    if (QLayoutItem* item = grid->itemAtPosition(row - 1, 0))
        section.button = qobject_cast<QPushButton*>(item->widget());
    if (QLayoutItem* item = grid->itemAtPosition(row - 1, 1))
        section.title = qobject_cast<QLabel*>(item->widget());
    return section;
}

// Takes the pixmap in a size the icon itself offers, so no scaling alters the pixels before they
// are compared. An icon without a size for the state gives a null image. The fixed format matters
// because QImage treats images of different formats as unequal; resourceImage converts to the same
// one.
QImage iconImage(const QPushButton* button, QIcon::State state)
{
    const QIcon icon = button->icon();
    const QList<QSize> sizes = icon.availableSizes(QIcon::Normal, state);
    if (sizes.isEmpty())
        return QImage();
    return icon.pixmap(sizes.first(), QIcon::Normal, state)
        .toImage()
        .convertToFormat(QImage::Format_ARGB32);
}

QImage resourceImage(const char* path)
{
    return QImage(QLatin1String(path)).convertToFormat(QImage::Format_ARGB32);
}

// The page starts without a parent. Adding it to a ToolBox puts it below the box's item frame, as
// sectionStartsOpen checks, and from then on it is deleted with the box. The height is only a
// minimum, so a layout may still stretch the page.
QWidget* makePage(int height)
{
    auto* page = new QFrame;
    page->setMinimumHeight(height);
    return page;
}

} // namespace

class TestToolBox : public QObject
{
    Q_OBJECT

private slots:
    void classNameMatchesStyleSelectors();
    void sectionStartsOpen();
    void buttonClosesAndOpensSection();
    void arrowIcons();
    void sectionsStackInGrid();
    void closingFirstSectionMovesSecondUp();
    void sectionsPackAtTop();
    void tallContentScrolls();
    void titleShownAsPassed();
    void nullPageIsIgnored();
};

void TestToolBox::classNameMatchesStyleSelectors()
{
    QCOMPARE(ToolBox::staticMetaObject.className(), "ToolBox");

    // The metal skin uses type selectors on ToolBox; they must reach it and what it holds.
    QWidget top;
    // The leading dot matches the exact class only, not subclasses. The second selector matches a
    // descendant at any depth, so it must still reach the page with the scroll area and item frame
    // in between.
    top.setStyleSheet(QStringLiteral(".ToolBox { color: #ff0000 } "
                                     "ToolBox QFrame#IMPEGAudioPage { color: #00ff00 }"));
    auto* box = new ToolBox(&top);
    auto* page = new QFrame;
    page->setObjectName(QStringLiteral("IMPEGAudioPage"));
    box->addItem(page, QStringLiteral("Audio Format"));
    // Style sheet colours enter the palette when a widget is polished, which normally happens on
    // first show. Nothing is shown here, so polishing is forced before the palettes are read.
    box->ensurePolished();
    page->ensurePolished();
    QCOMPARE(box->palette().color(QPalette::WindowText), QColor(0xff, 0, 0));
    QCOMPARE(page->palette().color(QPalette::WindowText), QColor(0, 0xff, 0));
}

void TestToolBox::sectionStartsOpen()
{
    ToolBox box;
    QWidget* page = makePage(50);
    box.addItem(page, QStringLiteral("First"));
    // The box has to be on screen for the checks below: isVisible() is false while an ancestor is
    // hidden, and the button gets its final size from the layout.
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));

    QCOMPARE(page->parentWidget(), box.findChild<QScrollArea*>()->widget());
    const Section section = sectionOf(box, page);
    QVERIFY(section.button);
    QVERIFY(section.title);
    QVERIFY(section.button->isCheckable());
    QVERIFY(section.button->isChecked());
    // Equal minimum and maximum sizes pin the button at 20 by 20; size() then confirms that the
    // layout kept to it.
    QCOMPARE(section.button->minimumSize(), QSize(20, 20));
    QCOMPARE(section.button->maximumSize(), QSize(20, 20));
    QCOMPARE(section.button->size(), QSize(20, 20));
    QVERIFY(page->isVisible());
}

void TestToolBox::buttonClosesAndOpensSection()
{
    ToolBox box;
    QWidget* page = makePage(50);
    box.addItem(page, QStringLiteral("First"));
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    const Section section = sectionOf(box, page);

    // A real click covers the whole path from the button to the page. The checks follow without
    // waiting, so the page has to be hidden while the click is being handled. The header must
    // remain visible, or the section could not be opened again.
    QTest::mouseClick(section.button, Qt::LeftButton);
    QVERIFY(!section.button->isChecked());
    QVERIFY(!page->isVisible());
    QVERIFY(section.button->isVisible());
    QVERIFY(section.title->isVisible());

    QTest::mouseClick(section.button, Qt::LeftButton);
    QVERIFY(section.button->isChecked());
    QVERIFY(page->isVisible());
}

void TestToolBox::arrowIcons()
{
    ToolBox box;
    QWidget* page = makePage(50);
    box.addItem(page, QStringLiteral("First"));
    const Section section = sectionOf(box, page);
    // The images are compiled into this test (pages_tests.cmake): without them the icons
    // cannot be judged, and that is a fault of the build, not a reason to skip.
    QVERIFY2(QFile::exists(QStringLiteral(":/dlg_mpa/icons/down.png")) &&
                 QFile::exists(QStringLiteral(":/dlg_mpa/icons/right.png")),
             "the arrow images are not compiled into this test");

    // Checked (open) shows the downward arrow, unchecked (closed) the arrow to the right.
    const QImage down = resourceImage(":/dlg_mpa/icons/down.png");
    const QImage right = resourceImage(":/dlg_mpa/icons/right.png");
    // A null image from an unreadable file would compare equal to the null image iconImage returns
    // for an icon without sizes. The two arrows must also differ, or swapped states would go
    // unnoticed.
    QVERIFY(!down.isNull());
    QVERIFY(!right.isNull());
    QVERIFY(down != right);
    QCOMPARE(iconImage(section.button, QIcon::On), down);
    QCOMPARE(iconImage(section.button, QIcon::Off), right);
}

void TestToolBox::sectionsStackInGrid()
{
    ToolBox box;
    QWidget* first = makePage(50);
    QWidget* second = makePage(60);
    box.addItem(first, QStringLiteral("First"));
    box.addItem(second, QStringLiteral("Second"));

    // An empty grid counts as one row: the first header lands in row 1, its page in row 2
    // across both columns, the second header in row 3.
    QGridLayout* grid = itemLayoutOf(box);
    QVERIFY(grid);
    QCOMPARE(grid->alignment(), Qt::AlignTop);
    QCOMPARE(grid->columnCount(), 2);
    int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
    grid->getItemPosition(grid->indexOf(first), &row, &column, &rowSpan, &columnSpan);
    // The order is row, column, row span, column span. The second page sits in row 4, below its
    // header in row 3, so sectionOf finds each header one row above its page.
    QCOMPARE(QList<int>({row, column, rowSpan, columnSpan}), QList<int>({2, 0, 1, 2}));
    grid->getItemPosition(grid->indexOf(second), &row, &column, &rowSpan, &columnSpan);
    QCOMPARE(QList<int>({row, column, rowSpan, columnSpan}), QList<int>({4, 0, 1, 2}));
    QCOMPARE(sectionOf(box, first).title->text(), QStringLiteral("First"));
    QCOMPARE(sectionOf(box, second).title->text(), QStringLiteral("Second"));
    QVERIFY(sectionOf(box, second).button->isChecked());
}

void TestToolBox::closingFirstSectionMovesSecondUp()
{
    ToolBox box;
    QWidget* first = makePage(80);
    QWidget* second = makePage(60);
    box.addItem(first, QStringLiteral("First"));
    box.addItem(second, QStringLiteral("Second"));
    box.resize(300, 400);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));

    const Section one = sectionOf(box, first);
    const Section two = sectionOf(box, second);
    // All positions are read while both sections are open, since the click changes them. Buttons
    // and pages share the item frame as parent, so their coordinates can be compared directly.
    const int openY = two.button->y();
    const int firstHeaderY = one.button->y();
    // Closing the first section takes away its page and one gap between rows. With a page height
    // of 80 and a spacing of 6, for example, the second header moves up by 86.
    const int shift = first->height() + itemLayoutOf(box)->verticalSpacing();
    QVERIFY(openY > first->geometry().bottom());

    QTest::mouseClick(one.button, Qt::LeftButton);
    // Hiding a page only requests a new layout, which is carried out by a later event, so the
    // position is polled instead of read once.
    QTRY_COMPARE(two.button->y(), openY - shift);
    QVERIFY(two.button->y() > one.button->geometry().bottom());
    QCOMPARE(one.button->y(), firstHeaderY);
    QVERIFY(second->isVisible());

    QTest::mouseClick(one.button, Qt::LeftButton);
    QTRY_COMPARE(two.button->y(), openY);
}

void TestToolBox::sectionsPackAtTop()
{
    ToolBox box;
    QWidget* page = makePage(40);
    box.addItem(page, QStringLiteral("First"));
    box.resize(300, 600);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));

    // Spare height stays below the section instead of spreading it out.
    QWidget* itemFrame = box.findChild<QScrollArea*>()->widget();
    // The item frame has to grow with the box first. If it kept the height of its content, the
    // checks below would pass without showing where spare height goes.
    QTRY_VERIFY(itemFrame->height() > 500);
    QVERIFY(sectionOf(box, page).button->y() < 40);
    QVERIFY(page->geometry().bottom() < 150);
    QVERIFY(page->height() < 100);
}

void TestToolBox::tallContentScrolls()
{
    ToolBox box;
    box.addItem(makePage(500), QStringLiteral("First"));
    box.addItem(makePage(500), QStringLiteral("Second"));
    box.resize(200, 150);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));

    auto* scrollArea = box.findChild<QScrollArea*>();
    QCOMPARE(scrollArea->geometry(), box.rect()); // the scroll area fills the ToolBox
    QWidget* itemFrame = scrollArea->widget();
    // Two pages of at least 500 plus their headers exceed 1000, while the box stays at its small
    // size. With 1060 of content and a viewport of 150, the scroll bar must end at 910.
    QVERIFY(itemFrame->height() > 1000);
    QVERIFY(box.height() < itemFrame->height());
    // The whole of the content can be scrolled into view.
    QTRY_COMPARE(scrollArea->verticalScrollBar()->maximum(),
                 itemFrame->height() - scrollArea->viewport()->height());
}

void TestToolBox::titleShownAsPassed()
{
    TableTranslator translator;
    translator.add("ToolBox", "Audio Format", QStringLiteral("translated"));
    translator.add("QObject", "Audio Format", QStringLiteral("translated"));
    // Installed before the sections are added, so a title looked up while adding would come out as
    // "translated". Being declared after the translator, the guard is destroyed before it.
    const TranslatorGuard guard(&translator);

    ToolBox box;
    QWidget* plain = makePage(10);
    QWidget* marked = makePage(10);
    box.addItem(plain, QStringLiteral("Audio Format"));
    // Automatic text detection could take this title for rich text and swallow the tags; the plain
    // text format shows every character.
    box.addItem(marked, QStringLiteral("<b>1 < 2</b> & more"));

    const Section section = sectionOf(box, plain);
    QCOMPARE(section.title->text(), QStringLiteral("Audio Format"));
    QCOMPARE(sectionOf(box, marked).title->text(), QStringLiteral("<b>1 < 2</b> & more"));
    QCOMPARE(sectionOf(box, marked).title->textFormat(), Qt::PlainText);

    // The title is bold whatever font the ToolBox has.
    QFont normal;
    normal.setWeight(QFont::Normal);
    // The font is set after the sections exist, so it reaches the label by inheritance. The
    // label's own bold weight has to win over the inherited normal one.
    box.setFont(normal);
    QCOMPARE(section.title->font().weight(), QFont::Bold);
}

void TestToolBox::nullPageIsIgnored()
{
    ToolBox box;
    box.addItem(nullptr, QStringLiteral("Nothing"));
    // findChildren searches all levels, so a header left anywhere below the box would be counted.
    QCOMPARE(box.findChildren<QPushButton*>().size(), 0);
    QCOMPARE(box.findChildren<QLabel*>().size(), 0);
}

// Widgets need a QApplication, which this macro creates. The moc file is included because the
// Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestToolBox)
#include "tst_tool_box.moc"
