// SPDX-License-Identifier: MIT
#include "tool_box.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFont>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// The header button of a section: a checkable push button that opens (checked) and closes its
// page. Its own class, so that assistive technology is told what it is (below).
class SectionButton : public QPushButton
{
    Q_OBJECT

public:
    explicit SectionButton(QWidget* parent) : QPushButton(parent)
    {
        // The section's state changes for a screen reader as it does on screen.
        connect(this, &QPushButton::toggled, this, [this] {
            QAccessible::State changed;
            changed.expanded = true;
            changed.collapsed = true;
            QAccessibleStateChangeEvent event(this, changed);
            QAccessible::updateAccessibility(&event);
        });
    }
};

// Qt reads a checkable push button as a check box ("checked"); a section header is a button that
// expands and collapses what follows it, and says so.
class SectionButtonAccessible : public QAccessibleWidget
{
public:
    explicit SectionButtonAccessible(QWidget* button)
        : QAccessibleWidget(button, QAccessible::Button)
    {
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        const bool open = static_cast<const QPushButton*>(widget())->isChecked();
        s.expandable = true;
        s.expanded = open;
        s.collapsed = !open;
        s.checkable = false;
        s.checked = false;
        return s;
    }

    QStringList actionNames() const override
    {
        return QStringList{pressAction()} << QAccessibleWidget::actionNames();
    }

    void doAction(const QString& actionName) override
    {
        if (actionName == pressAction())
            static_cast<QPushButton*>(widget())->click();
        else
            QAccessibleWidget::doAction(actionName);
    }
};

QAccessibleInterface* sectionButtonAccessible(const QString& className, QObject* object)
{
    if (className == QLatin1String("SectionButton") && object && object->isWidgetType())
        return new SectionButtonAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

// The factory lives in this library; it is removed again when the library is unloaded, so that
// a host's application object never calls into a library that is gone.
struct FactoryRegistration
{
    FactoryRegistration() { QAccessible::installFactory(sectionButtonAccessible); }
    ~FactoryRegistration() { QAccessible::removeFactory(sectionButtonAccessible); }
    FactoryRegistration(const FactoryRegistration&) = delete;
    FactoryRegistration& operator=(const FactoryRegistration&) = delete;
};

// The title as a screen reader says it: a mnemonic's ampersand dropped, "&&" read as "&".
QString spokenTitle(const QString& title)
{
    QString spoken;
    spoken.reserve(title.size());
    for (qsizetype i = 0; i < title.size(); ++i) {
        if (title.at(i) == QLatin1Char('&')) {
            if (i + 1 < title.size() && title.at(i + 1) == QLatin1Char('&'))
                ++i;
            else
                continue;
        }
        spoken.append(title.at(i));
    }
    return spoken;
}

} // namespace

ToolBox::ToolBox(QWidget* parent, Qt::WindowFlags f) : QFrame(parent, f)
{
    // Once for the library's life; a second installation would ask the same factory twice.
    static FactoryRegistration registration;

    mainLayout_ = new QVBoxLayout(this);

    scrollArea_ = new QScrollArea(this);
    // Start from the default policy so that its height-for-width flag is kept.
    QSizePolicy policy = scrollArea_->sizePolicy();
    policy.setHorizontalPolicy(QSizePolicy::MinimumExpanding);
    policy.setVerticalPolicy(QSizePolicy::MinimumExpanding);
    policy.setHorizontalStretch(0);
    policy.setVerticalStretch(0);
    scrollArea_->setSizePolicy(policy);
    scrollArea_->setWidgetResizable(true);
    // Tab goes from control to control; the scroll area follows the focus by itself.
    scrollArea_->setFocusPolicy(Qt::NoFocus);

    itemFrame_ = new QFrame(this);
    itemLayout_ = new QGridLayout(itemFrame_);
    // Sections pack upwards; spare height stays below the last one.
    itemLayout_->setAlignment(Qt::AlignTop);

    scrollArea_->setWidget(itemFrame_);
    mainLayout_->addWidget(scrollArea_);
    mainLayout_->setContentsMargins(0, 0, 0, 0);
}

ToolBox::~ToolBox() = default;

void ToolBox::addItem(QWidget* page, const QString& title)
{
    if (!page)
        return;

    // An empty grid counts as one row, so the first header lands in the second grid row; the
    // empty first row takes no space.
    const int row = itemLayout_->rowCount();

    auto* button = new SectionButton(itemFrame_);
    button->setMinimumSize(20, 20);
    button->setMaximumSize(20, 20);
    button->setCheckable(true);
    button->setChecked(true);
    button->setAccessibleName(spokenTitle(title));

    // An open section shows a downward arrow, a closed one an arrow to the right.
    QIcon icon;
    icon.addFile(QStringLiteral(":/dlg_mpa/icons/down.png"), QSize(), QIcon::Normal, QIcon::On);
    icon.addFile(QStringLiteral(":/dlg_mpa/icons/right.png"), QSize(), QIcon::Normal, QIcon::Off);
    button->setIcon(icon);

    auto* label = new QLabel(itemFrame_);
    label->setTextFormat(Qt::PlainText);
    label->setText(title);
    QFont font = label->font();
    font.setWeight(QFont::Bold);
    label->setFont(font);
    // A mnemonic in the title (an ampersand before its letter) presses the button.
    label->setBuddy(button);

    itemLayout_->addWidget(button, row, 0, 1, 1);
    itemLayout_->addWidget(label, row, 1, 1, 1);
    itemLayout_->addWidget(page, row + 1, 0, 1, 2);

    // The page's controls were made before the button; Tab reaches the header first, then what
    // it opens.
    QList<QWidget*> controls;
    for (QWidget* w = page->nextInFocusChain(); w != page; w = w->nextInFocusChain()) {
        if (page->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus))
            controls.append(w);
    }
    QWidget* previous = button;
    for (QWidget* control : controls) {
        QWidget::setTabOrder(previous, control);
        previous = control;
    }

    // The header row stays in place; the rows below move up or down with the page.
    connect(button, &QPushButton::toggled, page, &QWidget::setVisible);
}

#include "tool_box.moc"
