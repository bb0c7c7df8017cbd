// SPDX-License-Identifier: MIT
#include "tool_box.h"

#include <QFont>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

ToolBox::ToolBox(QWidget* parent, Qt::WindowFlags f) : QFrame(parent, f)
{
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

    auto* button = new QPushButton(itemFrame_);
    button->setMinimumSize(20, 20);
    button->setMaximumSize(20, 20);
    button->setCheckable(true);
    button->setChecked(true);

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

    itemLayout_->addWidget(button, row, 0, 1, 1);
    itemLayout_->addWidget(label, row, 1, 1, 1);
    itemLayout_->addWidget(page, row + 1, 0, 1, 2);

    // The header row stays in place; the rows below move up or down with the page.
    connect(button, &QPushButton::toggled, page, &QWidget::setVisible);
}
