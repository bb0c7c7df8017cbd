// SPDX-License-Identifier: MIT
// ToolBox: pages stacked as collapsible sections in a scroll area. Each section is a header row
// (a square toggle button with an arrow and a bold title) above its page; the button shows or
// hides the page. Unlike QToolBox, any number of sections can be open at once, and every section
// starts open. The metal skin styles this widget by its class name, "ToolBox".
#pragma once

#include <QFrame>

class QGridLayout;
class QScrollArea;
class QVBoxLayout;

class ToolBox : public QFrame
{
    Q_OBJECT

public:
    explicit ToolBox(QWidget* parent = nullptr, Qt::WindowFlags f = {});
    ~ToolBox() override;

    // Appends a section at the bottom, open. The layout takes page over as a child of the
    // scrolled frame; title is shown as passed (the caller translates it).
    void addItem(QWidget* page, const QString& title);

private:
    // All owned through parent-child ownership.
    QScrollArea* scrollArea_ = nullptr; // fills the ToolBox, scrolls itemFrame
    QFrame* itemFrame_ = nullptr;       // carries every section widget
    QGridLayout* itemLayout_ = nullptr; // column 0 buttons, column 1 titles, pages span both
    QVBoxLayout* mainLayout_ = nullptr; // holds scrollArea only
};
