// SPDX-License-Identifier: MIT
// The compiled-in resources: every picture is there with its size as an 8-bit RGBA PNG, both
// style sheets parse and keep their rules in order, every image a sheet names is compiled in, and
// the sheets style a dialog-like widget tree as intended.

#include "tool_box.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>
#include <cmath>

namespace {

// Collects the toolkit's warnings for as long as it lives.
class WarningCatcher
{
public:
    // The list of messages is static, so it is emptied first: each catcher starts with no messages
    // left over from an earlier one. A second catcher created while one is alive would empty the
    // first one's list too.
    WarningCatcher()
    {
        caught().clear();
        // Keeps the handler that was in place, which the destructor puts back. Until then messages
        // go to handle() alone and are not passed on.
        previous = qInstallMessageHandler(&WarningCatcher::handle);
    }
    ~WarningCatcher() { qInstallMessageHandler(previous); }
    WarningCatcher(const WarningCatcher&) = delete;
    WarningCatcher& operator=(const WarningCatcher&) = delete;

    // A message handler is a plain function with no object to carry data, so the list must be
    // reachable without an instance. It outlives the catcher and stays readable until the next one
    // is built.
    static QStringList& caught()
    {
        static QStringList list;
        return list;
    }

private:
    // Keeps warnings, critical and fatal messages and drops debug and info ones, which say nothing
    // about a sheet.
    static void handle(QtMsgType type, const QMessageLogContext&, const QString& text)
    {
        if (type != QtDebugMsg && type != QtInfoMsg)
            caught().append(text);
    }
    QtMessageHandler previous = nullptr;
};

// A file that cannot be opened gives an empty array, not an error. Callers must therefore check
// for emptiness themselves, or compare with something that an empty result cannot match.
QByteArray readResource(const QString& name)
{
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// Reads four bytes from the given offset, highest first, without a bounds check: the caller must
// have made sure that at + 4 bytes are there. The bytes 00 00 01 7E give 256 + 126 = 382.
quint32 bigEndian32(const QByteArray& bytes, int at)
{
    // The bytes are read as unsigned, since a plain char of 0x80 or more may be negative and would
    // spread its sign over the higher bits.
    const auto* p = reinterpret_cast<const uchar*>(bytes.constData() + at);
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

// The selectors of a sheet in their order, comments dropped and white space folded.
QStringList selectors(const QString& sheet)
{
    // Comments go first: one standing before a rule would otherwise be captured as part of its
    // selector, and a brace inside one would break the matching. The match is lazy, so that it
    // ends at the first closing mark, and the dot also takes line breaks.
    QString text = sheet;
    text.remove(QRegularExpression(QStringLiteral("/\\*.*?\\*/"),
                                   QRegularExpression::DotMatchesEverythingOption));
    QStringList out;
    // Text without braces, then a body in braces. "A, B { x } C { y }" gives "A, B" and "C"; a
    // list of selectors stays one entry, and a list split over two lines is folded into one with
    // single spaces. A rule that is never closed gives no entry.
    const QRegularExpression rule(QStringLiteral("([^{}]*)\\{[^{}]*\\}"));
    for (auto it = rule.globalMatch(text); it.hasNext();)
        out.append(it.next().captured(1).simplified());
    return out;
}

// The declarations of the rule whose selector is exactly the one given; empty when there is none.
QString ruleBody(const QString& sheet, const QString& selector)
{
    // Comments are dropped for the same reason as in selectors(), so that both functions see the
    // same selector for the same rule.
    QString text = sheet;
    text.remove(QRegularExpression(QStringLiteral("/\\*.*?\\*/"),
                                   QRegularExpression::DotMatchesEverythingOption));
    // The same pattern as in selectors(), with the body captured as well.
    const QRegularExpression rule(QStringLiteral("([^{}]*)\\{([^{}]*)\\}"));
    for (auto it = rule.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        // The whole selector must be equal, with white space folded. Asking for "QToolBox" does
        // not find the rule "QToolBox, QToolBox *". Where a selector occurs twice, the first rule
        // is taken.
        if (match.captured(1).simplified() == selector)
            return match.captured(2);
    }
    return QString();
}

// Returns the value of one property in a rule's body, with white space folded, or an empty string
// when the property is not there. The value ends at its semicolon, so the last declaration needs
// one as well; line breaks inside a value, as in a long gradient, do no harm.
QString declared(const QString& body, const QString& name)
{
    // The name must stand at the start or after a semicolon or white space, and be followed by its
    // colon. So "color" is not found inside "background-color", where a hyphen comes before it,
    // and "border" does not match "border-radius".
    const QRegularExpression declaration(
        QStringLiteral("(?:^|[;\\s])%1\\s*:\\s*([^;]+);").arg(QRegularExpression::escape(name)));
    return declaration.match(body).captured(1).simplified();
}

// The colours a value paints: a plain colour, or a linear gradient sampled finely between its
// stops (the toolkit blends neighbouring stops linearly).
QList<QColor> paintedColours(const QString& value)
{
    // Reads stops such as "stop: 0.5 #a0b0c0"; only colours of six hex digits are recognised. The
    // stops are kept in the order in which the sheet writes them.
    const QRegularExpression stop(QStringLiteral("stop:\\s*([0-9.]+)\\s+(#[0-9a-fA-F]{6})"));
    QList<QPair<double, QColor>> stops;
    for (auto it = stop.globalMatch(value); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        stops.append({match.captured(1).toDouble(), QColor(match.captured(2))});
    }
    // Without stops the first hex colour in the value counts, so a border such as "1px solid
    // #a0b0c0" gives that one colour. A value without a hex colour, such as a colour name or an
    // empty string, gives an empty list, which the callers take as a failure.
    if (stops.isEmpty()) {
        const QRegularExpression plain(QStringLiteral("#[0-9a-fA-F]{6}"));
        const QRegularExpressionMatch match = plain.match(value);
        return match.hasMatch() ? QList<QColor>{QColor(match.captured(0))} : QList<QColor>{};
    }
    QList<QColor> colours;
    for (int i = 0; i + 1 < stops.size(); ++i) {
        // Takes 21 samples for each pair of neighbours, both ends included, in steps of a
        // twentieth. Two stops give 21 colours and three give 42, with the middle stop counted
        // twice, which does not change a minimum. The distance between the stops is not used: it
        // changes how wide a blend is, not which colours it holds.
        for (int step = 0; step <= 20; ++step) {
            const double t = step / 20.0;
            const QColor a = stops[i].second, b = stops[i + 1].second;
            colours.append(QColor::fromRgbF(float(a.redF() + t * (b.redF() - a.redF())),
                                            float(a.greenF() + t * (b.greenF() - a.greenF())),
                                            float(a.blueF() + t * (b.blueF() - a.blueF()))));
        }
    }
    return colours;
}

// The WCAG 2 contrast ratio of two colours, from 1 to 21.
double contrast(const QColor& a, const QColor& b)
{
    // Relative luminance, from 0 for black to 1 for white. The three weights add up to 1, with
    // green counting most and blue least.
    auto luminance = [](const QColor& c) {
        // Turns an sRGB component into linear light, since the weights hold for light and not for
        // stored values: a straight line near black, a power curve above it.
        auto channel = [](double v) {
            return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) +
               0.0722 * channel(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    // The larger luminance goes on top, so the order of the arguments does not matter. White on
    // black gives 1.05 / 0.05 = 21, and a colour on itself gives 1.
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

// The lowest contrast of one colour against a set of others, with the one that gives it.
QPair<double, QColor> lowestContrast(const QColor& colour, const QList<QColor>& others)
{
    // Starts at 21, the highest ratio there is. An empty set therefore returns 21 with an invalid
    // colour, which would pass every limit, so callers must make sure first that the set is not
    // empty.
    QPair<double, QColor> lowest{21.0, QColor()};
    for (const QColor& other : others) {
        const double ratio = contrast(colour, other);
        if (ratio < lowest.first)
            lowest = {ratio, other};
    }
    return lowest;
}

// The darkest and the lightest pixel of a picture: what a texture puts behind a control.
QList<QColor> extremes(const QString& picture)
{
    // One known pixel format for every picture, whatever format the file decodes to. A picture
    // that cannot be loaded has no pixels, and the start values, white and black, come back.
    const QImage image = QImage(picture).convertToFormat(QImage::Format_ARGB32);
    // Each start value is the far end of the scale, so that pixels can only move it the right way.
    QColor darkest = Qt::white, lightest = Qt::black;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.lightness() < darkest.lightness())
                darkest = c;
            if (c.lightness() > lightest.lightness())
                lightest = c;
        }
    }
    return {darkest, lightest};
}

// A widget tree shaped like the dialog, carrying every object name and widget kind the sheets
// select.
struct DialogLike
{
    // The widgets built below hang under this dialog and are deleted with it, so the pointers kept
    // here are good for as long as the struct lives.
    QDialog dialog;
    QLabel* banner = nullptr;
    QPushButton* button = nullptr;
    QPushButton* disabledButton = nullptr;

    // The object names, the classes and the nesting all matter, because the sheets select by them:
    // a rule such as "ToolBox QFrame#IMPEGAudioPage" applies only to a frame of that name
    // somewhere inside a ToolBox. A renamed or moved widget would leave its rule unused without
    // any message.
    DialogLike()
    {
        dialog.setObjectName(QStringLiteral("IMPAEncoderDlg"));
        dialog.resize(400, 500);
        auto* layout = new QVBoxLayout(&dialog);

        banner = new QLabel(&dialog);
        banner->setObjectName(QStringLiteral("bannerFrame"));
        banner->setFixedHeight(75);
        banner->setFrameShape(QFrame::Panel);
        banner->setFrameShadow(QFrame::Sunken);
        layout->addWidget(banner);

        auto* preset = new QFrame(&dialog);
        preset->setObjectName(QStringLiteral("presetFrame"));
        auto* presetLayout = new QHBoxLayout(preset);
        auto* combo = new QComboBox(preset);
        combo->addItems({QStringLiteral("MPEG-1"), QStringLiteral("MPEG-2")});
        presetLayout->addWidget(combo);
        button = new QPushButton(preset);
        // A size asked for in code, while disabledButton asks for none. When both end with the
        // same size in skinsStyleTheDialog(), the size comes from the sheet.
        button->setMinimumSize(24, 24);
        button->setMaximumSize(24, 24);
        presetLayout->addWidget(button);
        disabledButton = new QPushButton(preset);
        // Brings the rule for disabled buttons into use.
        disabledButton->setEnabled(false);
        presetLayout->addWidget(disabledButton);
        layout->addWidget(preset);

        auto* splitter = new QSplitter(Qt::Vertical, &dialog);
        auto* info = new QFrame(splitter);
        info->setObjectName(QStringLiteral("infoFrame"));
        auto* infoLayout = new QHBoxLayout(info);
        auto* log = new QTextEdit(info);
        log->setObjectName(QStringLiteral("errorLog"));
        // The text edit shows its vertical scroll bar only when the text is taller than the view,
        // hence many lines and not one.
        log->setPlainText(QStringLiteral("line\n").repeated(20));
        infoLayout->addWidget(log);
        splitter->addWidget(info);

        auto* tabs = new QTabWidget(splitter);
        // The real class is needed here: a sheet matches a type selector by the class name, and
        // ".ToolBox" leaves out subclasses.
        auto* box = new ToolBox(tabs);
        auto* page = new QFrame;
        page->setObjectName(QStringLiteral("IMPEGAudioPage"));
        auto* pageLayout = new QVBoxLayout(page);
        pageLayout->addWidget(new QLabel(QStringLiteral("Layer"), page));
        pageLayout->addWidget(new QSpinBox(page));
        pageLayout->addWidget(new QTableView(page));
        // A scroll bar of its own, so that the horizontal rules have a widget to act on whether or
        // not a view needs one.
        auto* bar = new QScrollBar(Qt::Horizontal, page);
        pageLayout->addWidget(bar);
        box->addItem(page, QStringLiteral("Audio Format"));
        tabs->addTab(box, QStringLiteral("Basic Settings"));
        // With a second tab one is selected and one is not, and first and last differ, so the
        // rules for these states each have a tab to match.
        tabs->addTab(new QWidget, QStringLiteral("Second"));
        splitter->addWidget(tabs);
        layout->addWidget(splitter);

        auto* buttons = new QFrame(&dialog);
        buttons->setObjectName(QStringLiteral("buttonFrame"));
        layout->addWidget(buttons);
    }

    // Polishes and paints every widget, so that each rule is parsed and used.
    void render()
    {
        // Call this after setStyleSheet(). Showing the dialog polishes and lays out its widgets,
        // and grab() paints them at once, without waiting for the event loop.
        dialog.show();
        dialog.grab();
        // Listed after the dialog is shown, so that children the toolkit makes on the way are
        // included.
        const auto children = dialog.findChildren<QWidget*>();
        for (QWidget* child : children) {
            child->ensurePolished();
            // Hidden widgets, such as the page of the tab that is not selected, are polished but
            // not painted.
            if (child->isVisible())
                child->grab();
        }
    }
};

// pictures_data() pairs this list with its list of sizes by index, so a picture added, removed or
// moved here needs the same change there. The "icons/" prefix also decides which transparency
// check pictures() makes.
const QStringList kPictures = {
    QStringLiteral("banners/banner.png"),
    QStringLiteral("backgrounds/main.png"),
    QStringLiteral("backgrounds/box.png"),
    QStringLiteral("icons/restore.png"),
    QStringLiteral("icons/load.png"),
    QStringLiteral("icons/save.png"),
    QStringLiteral("icons/ok.png"),
    QStringLiteral("icons/cancel.png"),
    QStringLiteral("icons/down.png"),
    QStringLiteral("icons/right.png"),
    // The same pictures at twice the resolution, for HiDPI screens.
    QStringLiteral("banners/banner@2x.png"),
    QStringLiteral("backgrounds/main@2x.png"),
    QStringLiteral("backgrounds/box@2x.png"),
    QStringLiteral("icons/down@2x.png"),
    QStringLiteral("icons/right@2x.png"),
};

} // namespace

// QtTest runs each private slot as a test. Where a slot has a partner ending in _data, the partner
// runs first and the test is then run once for each row it added, with QFETCH reading the columns
// by name. The tests share no state of their own: each reads the resources afresh and, where it
// needs widgets, builds its own DialogLike.
class TestSkins : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void pictures_data();
    void pictures();
    void sheetsParse_data();
    void sheetsParse();
    void ruleOrder_data();
    void ruleOrder();
    void sheetImagesAreCompiledIn_data();
    void sheetImagesAreCompiledIn();
    void skinsStyleTheDialog_data();
    void skinsStyleTheDialog();
    void textContrast_data();
    void textContrast();
    void focusContrast_data();
    void focusContrast();
};

// QtTest calls this once before the first test, so the resources are in place before any data
// function reads them.
void TestSkins::initTestCase()
{
    // Registering the resources once more is harmless and keeps the test independent of how
    // they are linked in.
    Q_INIT_RESOURCE(dlg_mpa);
}

void TestSkins::pictures_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    // In the order of kPictures, one size for each name. The last five are exactly twice the sizes
    // of the pictures they replace, such as 382 x 75 and 764 x 150.
    const QList<QSize> sizes = {{382, 75},  {248, 184}, {248, 184}, {32, 32}, {32, 32},
                                {32, 32},   {32, 32},   {32, 32},   {12, 8},  {8, 12},
                                {764, 150}, {496, 368}, {496, 368}, {24, 16}, {16, 24}};
    for (int i = 0; i < kPictures.size(); ++i)
        QTest::newRow(qPrintable(kPictures[i]))
            << kPictures[i] << sizes[i].width() << sizes[i].height();
}

// Checks the stored bytes before the decoded image: a decoder also accepts other bit depths and
// colour types, so the decoded image alone would not show how the file is stored.
void TestSkins::pictures()
{
    QFETCH(QString, name);
    QFETCH(int, width);
    QFETCH(int, height);

    const QByteArray bytes = readResource(QStringLiteral(":/dlg_mpa/") + name);
    // The signature takes 8 bytes and the IHDR chunk 25: length 4, type 4, data 13 and checksum 4.
    // More than 33 bytes means that the header is whole and something follows it, so the fixed
    // offsets read below are in range.
    QVERIFY2(bytes.size() > 33, "resource missing or truncated");
    // PNG signature, then the IHDR chunk: width, height, bit depth, colour type.
    QCOMPARE(bytes.left(8), QByteArray("\x89PNG\r\n\x1a\n", 8));
    // The chunk's length field sits at offset 8, so its type starts at 12 and its data at 16:
    // width, height at 20, bit depth at 24 and colour type at 25.
    QCOMPARE(bytes.mid(12, 4), QByteArray("IHDR"));
    QCOMPARE(int(bigEndian32(bytes, 16)), width);
    QCOMPARE(int(bigEndian32(bytes, 20)), height);
    QCOMPARE(int(uchar(bytes.at(24))), 8); // 8 bits per sample
    QCOMPARE(int(uchar(bytes.at(25))), 6); // RGBA

    const QImage image = QImage::fromData(bytes, "PNG");
    QVERIFY(!image.isNull());
    QCOMPARE(image.size(), QSize(width, height));
    QVERIFY(image.hasAlphaChannel());

    if (name.startsWith(QLatin1String("icons/"))) {
        // Icons are shapes on a clear ground: the corners are transparent, and a good part of
        // the square is solidly drawn.
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(image.pixel(width - 1, height - 1)), 0);
        // Counts the pixels that are fully opaque; the soft edges of a shape do not count.
        int solid = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                solid += qAlpha(image.pixel(x, y)) == 255;
        // At least a fifth of the area, written as a product to stay in whole numbers. A 32 x 32
        // icon has 1024 pixels and needs 205 solid ones (1025 >= 1024); a 12 x 8 arrow needs 20 of
        // its 96.
        QVERIFY2(solid * 5 >= width * height, qPrintable(QString::number(solid)));
    } else {
        // The banner and the tiles cover their whole area.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                QCOMPARE(qAlpha(image.pixel(x, y)), 255);
    }
}

// The rows carry the text of the sheet and not its name, so that a broken sheet written here can
// go through the same check as the compiled-in ones.
void TestSkins::sheetsParse_data()
{
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<bool>("parses");
    QTest::newRow("default") << QString::fromLatin1(readResource(":/dlg_mpa/skins/default.qss"))
                             << true;
    QTest::newRow("metal") << QString::fromLatin1(readResource(":/dlg_mpa/skins/metal.qss"))
                           << true;
    // Shows that the check below notices a broken sheet at all.
    QTest::newRow("unclosed rule is caught") << QStringLiteral("QPushButton { color: red") << false;
}

// setStyleSheet() returns nothing, so a sheet that does not parse shows only in the toolkit's
// warnings. The test applies the sheet, renders the widgets and judges by what was caught.
void TestSkins::sheetsParse()
{
    QFETCH(QString, sheet);
    QFETCH(bool, parses);
    // A missing resource arrives as an empty string, and an empty sheet would pass without a
    // warning.
    if (parses)
        QVERIFY(!sheet.isEmpty());

    // Built before the catcher starts, so that only messages from applying and rendering the sheet
    // are counted.
    DialogLike widgets;
    QStringList warnings;
    {
        // Lives only in this block: the earlier handler is back before the checks below report
        // anything.
        WarningCatcher catcher;
        widgets.dialog.setStyleSheet(sheet);
        widgets.render();
        // A copy, as the filter below changes the list and the next catcher empties the shared
        // one.
        warnings = WarningCatcher::caught();
    }
    // The offscreen platform's own notice about size hints says nothing about the sheets.
    warnings.removeIf(
        [](const QString& w) { return w.contains(QLatin1String("propagateSizeHints")); });
    const bool parseWarning =
        !warnings.filter(QStringLiteral("Could not parse"), Qt::CaseInsensitive).isEmpty();
    // The two must differ: a good sheet gives no parse warning (false against true), the broken
    // one gives one (true against false).
    QVERIFY2(parseWarning != parses, qPrintable(warnings.join(QLatin1Char('\n'))));
    // A good sheet must draw no other warning either. The broken one may, so it is left out here.
    if (parses)
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
}

// The order is part of a sheet's meaning: of two matching rules of equal weight, the later one
// wins. "QPushButton:hover" and "QPushButton:focus" each name one state, so for a focused button
// under the mouse the focus rule decides where both set the same property.
void TestSkins::ruleOrder_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("default") << QStringLiteral("default")
                             << QStringList{"QWidget#bannerFrame", "QPushButton",
                                            "QTextEdit#errorLog",  "QTextEdit#errorLog:focus",
                                            "QCheckBox",           "QCheckBox:focus"};

    // Written as selectors() returns them: single spaces, and a rule with several selectors as one
    // entry.
    QTest::newRow("metal")
        << QStringLiteral("metal")
        << QStringList{
               "QDialog",
               "QWidget#bannerFrame",
               "QFrame#presetFrame",
               "QFrame#buttonFrame",
               "QFrame#infoFrame",
               "QWidget#errorLog",
               "QWidget#errorLog:focus",
               "QToolBox, QToolBox *",
               "QTableView, QTableView *",
               "QTabWidget::pane",
               "QTabWidget::tab-bar",
               "QTabBar::tab",
               "QTabBar::tab:!selected",
               "QTabBar::tab:selected",
               "QTabBar::tab:hover",
               "QTabBar::tab:selected:hover",
               "QTabBar::tab:focus",
               "QTabBar::tab:first:selected",
               "QTabBar::tab:last:selected",
               "QTabBar::tab:only-one",
               "QTabBar::tear",
               "QTabBar::scroller",
               "QTabBar QToolButton",
               "QSplitter::handle",
               "QSplitter::handle:hover",
               "QSplitter::handle:horizontal",
               "QSplitter::handle:vertical",
               "QPushButton",
               "QPushButton:disabled",
               "QPushButton:hover",
               "QPushButton:enabled:pressed",
               "QPushButton:focus",
               "QSpinBox::up-button",
               "QSpinBox::down-button",
               "QComboBox",
               "QComboBox:focus",
               "QComboBox:editable",
               "QComboBox QAbstractItemView",
               "QComboBox::drop-down",
               "QCheckBox",
               "QCheckBox:focus",
               ".ToolBox",
               "ToolBox QFrame",
               "ToolBox QScrollArea",
               "ToolBox QFrame#IMPEGAudioPage",
               "ToolBox QFrame#IMPEGAudioPage *",
               "QScrollBar:horizontal",
               "QScrollBar::handle:horizontal",
               "QScrollBar::add-line:horizontal",
               "QScrollBar::sub-line:horizontal",
               // One rule with two selectors, split over two lines.
               "QScrollBar::left-arrow:horizontal, " // NOLINT(bugprone-suspicious-missing-comma)
               "QScrollBar::right-arrow:horizontal",
               "QScrollBar::add-page:horizontal",
               "QScrollBar::sub-page:horizontal",
               "QScrollBar:vertical",
               "QScrollBar::handle:vertical",
               "QScrollBar::add-line:vertical",
               "QScrollBar::sub-line:vertical",
               "QScrollBar::up-arrow:vertical, QScrollBar::down-arrow:vertical",
               "QScrollBar::add-page:vertical",
               "QScrollBar::sub-page:vertical",
           };
}

void TestSkins::ruleOrder()
{
    QFETCH(QString, name);
    QFETCH(QStringList, expected);
    const QString sheet =
        QString::fromLatin1(readResource(QStringLiteral(":/dlg_mpa/skins/%1.qss").arg(name)));
    // Compares number, text and order at once. A sheet that cannot be read gives an empty list and
    // fails here.
    QCOMPARE(selectors(sheet), expected);
}

void TestSkins::sheetImagesAreCompiledIn_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("default") << QStringLiteral("default");
    QTest::newRow("metal") << QStringLiteral("metal");
}

void TestSkins::sheetImagesAreCompiledIn()
{
    QFETCH(QString, name);
    const QString sheet =
        QString::fromLatin1(readResource(QStringLiteral(":/dlg_mpa/skins/%1.qss").arg(name)));
    // Takes everything up to the first closing bracket. Quotes around a path would be kept and
    // then fail the prefix check below.
    const QRegularExpression url(QStringLiteral("url\\(([^)]*)\\)"));
    int named = 0;
    for (auto it = url.globalMatch(sheet); it.hasNext();) {
        const QString target = it.next().captured(1).trimmed();
        if (target.isEmpty())
            continue; // url() clears an inherited image
        // Counts only paths that were really checked; without the count, a missing sheet or a
        // pattern that finds nothing would pass with the loop never entered.
        ++named;
        // Any other path would be looked up on disk, where the result depends on the machine and
        // the working directory.
        QVERIFY2(target.startsWith(QLatin1String(":/dlg_mpa/")), qPrintable(target));
        // Loads the picture, so a name that exists but does not decode fails as well.
        QVERIFY2(!QImage(target).isNull(), qPrintable(target));
    }
    QVERIFY(named > 0);
}

void TestSkins::skinsStyleTheDialog_data()
{
    // The side that the sheet gives the contents of a button, before the border is added.
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("sheetSide");
    QTest::newRow("default: 24 px buttons") << QStringLiteral("default") << 24;
    QTest::newRow("metal: 20 px buttons") << QStringLiteral("metal") << 20;
}

void TestSkins::skinsStyleTheDialog()
{
    QFETCH(QString, name);
    QFETCH(int, sheetSide);

    DialogLike widgets;
    widgets.dialog.setStyleSheet(
        QString::fromLatin1(readResource(QStringLiteral(":/dlg_mpa/skins/%1.qss").arg(name))));
    // Has to come before the sizes are read: the sheet's sizes reach a widget when it is polished.
    widgets.render();

    // The sheet fixes the buttons' contents box; the toolkit adds the border around it. So the
    // button is square and of one size, whatever the widget asked for, and never smaller than
    // the sheet's side. The metal skin's buttons come out smaller than the default skin's.
    const QSize side = widgets.button->minimumSize();
    // Equal minimum and maximum mean a fixed size.
    QCOMPARE(widgets.button->maximumSize(), side);
    QCOMPARE(side.width(), side.height());
    // Leaves room for a border of up to two pixels on each side: 24 to 28 for the default skin, 20
    // to 24 for the metal one.
    QVERIFY2(side.width() >= sheetSide && side.width() <= sheetSide + 4,
             qPrintable(QString::number(side.width())));
    QCOMPARE(widgets.disabledButton->minimumSize(), side);

    // The banner picture shows inside the frame: its dark blue-grey ground, not the window's.
    const QImage shot = widgets.banner->grab().toImage();
    // A point in the middle, 8 pixels above the lower edge and so clear of a thin frame. In a shot
    // 75 pixels high that is row 67.
    const QColor ground = shot.pixelColor(shot.width() / 2, shot.height() - 8);
    QVERIFY2(ground.lightness() < 100 && ground.blue() > ground.red(), qPrintable(ground.name()));
}

// Text and ground are named by separate rules, because the two may come from different rules that
// apply to the widget at the same time.
void TestSkins::textContrast_data()
{
    QTest::addColumn<QString>("skin");
    QTest::addColumn<QString>("textRule");
    QTest::addColumn<QString>("textProperty");
    QTest::addColumn<QString>("groundRule");
    QTest::addColumn<QString>("groundProperty");

    QTest::newRow("metal: the selected tab's text") << "metal"
                                                    << "QTabBar::tab:selected"
                                                    << "color"
                                                    << "QTabBar::tab:selected"
                                                    << "background-color";
    // A selected tab under the mouse matches both rules: the text colour is read from the first
    // and the ground from the one for hovering.
    QTest::newRow("metal: the selected tab's text under the mouse") << "metal"
                                                                    << "QTabBar::tab:selected"
                                                                    << "color"
                                                                    << "QTabBar::tab:selected:hover"
                                                                    << "background-color";
    QTest::newRow("metal: the settings page's labels and boxes") << "metal"
                                                                 << "ToolBox QFrame#IMPEGAudioPage"
                                                                 << "color"
                                                                 << "ToolBox QFrame#IMPEGAudioPage"
                                                                 << "background-color";
    // The highlighted row has its own pair of properties in the same rule.
    QTest::newRow("metal: a list's highlighted row") << "metal"
                                                     << "QComboBox QAbstractItemView"
                                                     << "selection-color"
                                                     << "QComboBox QAbstractItemView"
                                                     << "selection-background-color";
}

void TestSkins::textContrast()
{
    QFETCH(QString, skin);
    QFETCH(QString, textRule);
    QFETCH(QString, textProperty);
    QFETCH(QString, groundRule);
    QFETCH(QString, groundProperty);

    const QString sheet =
        QString::fromLatin1(readResource(QStringLiteral(":/dlg_mpa/skins/%1.qss").arg(skin)));
    // A missing sheet, rule or property ends as an empty string on this path and so as no colour,
    // which the size check below turns into a failure.
    const QList<QColor> text = paintedColours(declared(ruleBody(sheet, textRule), textProperty));
    const QList<QColor> ground =
        paintedColours(declared(ruleBody(sheet, groundRule), groundProperty));
    QCOMPARE(text.size(), 1);
    // Needed before the ratio is taken, as lowestContrast() answers 21 for an empty set.
    QVERIFY(!ground.isEmpty());
    // Text reads at 4.5:1 wherever it sits on its ground.
    const auto [ratio, worst] = lowestContrast(text.first(), ground);
    QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("%1 on %2: %3:1")
                                          .arg(text.first().name(), worst.name())
                                          .arg(ratio, 0, 'f', 2)));
}

// Each ground is a string whose prefix says where its colours come from: "picture:" a resource's
// darkest and lightest pixel, "rule:" the background colour of a rule in the same sheet, anything
// else the window colour of the application's palette. An empty plainRule means that there is no
// border to compare with, and that check is left out.
void TestSkins::focusContrast_data()
{
    QTest::addColumn<QString>("skin");
    QTest::addColumn<QString>("focusRule");
    QTest::addColumn<QString>("plainRule");   // the rule whose border the focus ring replaces
    QTest::addColumn<QStringList>("grounds"); // "picture:<resource>" or "rule:<selector>"

    // The first colon ends the prefix and the second begins the resource path, so cutting off 8
    // characters leaves ":/dlg_mpa/backgrounds/box.png".
    const QString box = QStringLiteral("picture::/dlg_mpa/backgrounds/box.png");
    const QString main = QStringLiteral("picture::/dlg_mpa/backgrounds/main.png");
    const QString panel = QStringLiteral("rule:ToolBox QFrame#IMPEGAudioPage");
    QTest::newRow("metal: a list") << "metal"
                                   << "QComboBox:focus"
                                   << "QComboBox" << QStringList{box, panel};
    QTest::newRow("metal: the info window") << "metal"
                                            << "QWidget#errorLog:focus"
                                            << "QWidget#errorLog" << QStringList{box};
    // A tab is checked against both textures, and the lower ratio counts.
    QTest::newRow("metal: the tab") << "metal"
                                    << "QTabBar::tab:focus"
                                    << "QTabBar::tab" << QStringList{main, box};
    // A button's rim was dark already: its face lights up with the focus, and the rim stands
    // out against the frames around it.
    QTest::newRow("metal: a button") << "metal"
                                     << "QPushButton:focus" << QString() << QStringList{box, panel};
    // A check box has no frame until it has the focus.
    QTest::newRow("metal: a check box") << "metal"
                                        << "QCheckBox:focus" << QString() << QStringList{panel};
    // The default sheet has no rule for the dialog's own background, so what surrounds the widget
    // is the palette's window colour.
    QTest::newRow("default: a check box")
        << "default"
        << "QCheckBox:focus" << QString() << QStringList{QStringLiteral("palette:window")};
    QTest::newRow("default: the info window")
        << "default"
        << "QTextEdit#errorLog:focus"
        << "QTextEdit#errorLog" << QStringList{QStringLiteral("palette:window")};
}

void TestSkins::focusContrast()
{
    QFETCH(QString, skin);
    QFETCH(QString, focusRule);
    QFETCH(QString, plainRule);
    QFETCH(QStringList, grounds);

    const QString sheet =
        QString::fromLatin1(readResource(QStringLiteral(":/dlg_mpa/skins/%1.qss").arg(skin)));
    // Reads the shorthand "border" only. It must give exactly one colour, since a ring with none
    // could not be judged and one with several would need each checked.
    const QList<QColor> ring = paintedColours(declared(ruleBody(sheet, focusRule), "border"));
    QCOMPARE(ring.size(), 1);

    QList<QColor> around;
    // A ground adds a different number of colours by its kind: a picture two, a plain colour one,
    // a gradient its samples. All go into one list, as the ring has to stand out against the worst
    // of them.
    for (const QString& ground : grounds) {
        if (ground.startsWith(QLatin1String("picture:")))
            around << extremes(ground.mid(8));
        else if (ground.startsWith(QLatin1String("rule:")))
            around << paintedColours(declared(ruleBody(sheet, ground.mid(5)), "background-color"));
        else
            around << QApplication::palette().color(QPalette::Window);
    }
    // Keeps an empty list, and the ratio of 21 that would come with it, from passing.
    QVERIFY(around.size() >= grounds.size());
    // The ring stands out at 3:1 against everything around it ...
    const auto [ratio, worst] = lowestContrast(ring.first(), around);
    QVERIFY2(ratio >= 3.0, qPrintable(QStringLiteral("ring %1 on %2: %3:1")
                                          .arg(ring.first().name(), worst.name())
                                          .arg(ratio, 0, 'f', 2)));
    // ... and against the border it replaces, so that the change itself is seen.
    if (!plainRule.isEmpty()) {
        // The border of the same widget without the focus, read in the same way as the ring.
        const QList<QColor> plain = paintedColours(declared(ruleBody(sheet, plainRule), "border"));
        QCOMPARE(plain.size(), 1);
        QVERIFY2(contrast(ring.first(), plain.first()) >= 3.0,
                 qPrintable(QStringLiteral("ring %1 after %2: %3:1")
                                .arg(ring.first().name(), plain.first().name())
                                .arg(contrast(ring.first(), plain.first()), 0, 'f', 2)));
    }
}

// Creates the application object, which must exist before any widget is built, and runs the tests.
// The moc output is included after it because the class with Q_OBJECT is declared in a source file
// and not in a header.
QTEST_MAIN(TestSkins)
#include "tst_skins.moc"
