// SPDX-License-Identifier: MIT
#include "form_sizes.h"

#include <QList>
#include <QSize>
#include <QVariant>
#include <QWidget>

namespace {

constexpr char kFormMinimumProperty[] = "qb_formMinimumSize";
constexpr char kFormMaximumProperty[] = "qb_formMaximumSize";

QList<QWidget*> treeOf(QWidget* root)
{
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    return widgets;
}

} // namespace

void rememberFormSizes(QWidget* root)
{
    for (QWidget* widget : treeOf(root)) {
        if (widget->property(kFormMinimumProperty).isValid())
            continue;
        widget->setProperty(kFormMinimumProperty, widget->minimumSize());
        widget->setProperty(kFormMaximumProperty, widget->maximumSize());
    }
}

void applyStyleSheetKeepingFormSizes(QWidget* root, const QString& sheet)
{
    // A widget made since the last call keeps what it has now.
    rememberFormSizes(root);
    root->setStyleSheet(sheet);
    for (QWidget* widget : treeOf(root)) {
        // The new sheet's sizes are in place before they are measured.
        widget->ensurePolished();
        // A widget the new sheet brought along (a combo box's popup) keeps what it was given,
        // and is noted at the next call.
        const QVariant notedMinimum = widget->property(kFormMinimumProperty);
        if (!notedMinimum.isValid())
            continue;
        // A size the new sheet does not give, where an earlier sheet gave one, is back at the
        // toolkit's default (no minimum, no maximum): the noted one comes back. Only those are
        // set, so nothing else is laid out anew.
        const QSize minimum = notedMinimum.toSize();
        const QSize maximum = widget->property(kFormMaximumProperty).toSize();
        if (widget->minimumWidth() == 0)
            widget->setMinimumWidth(minimum.width());
        if (widget->minimumHeight() == 0)
            widget->setMinimumHeight(minimum.height());
        if (widget->maximumWidth() == QWIDGETSIZE_MAX)
            widget->setMaximumWidth(maximum.width());
        if (widget->maximumHeight() == QWIDGETSIZE_MAX)
            widget->setMaximumHeight(maximum.height());
    }
}
