// SPDX-License-Identifier: MIT
// The minimum and maximum sizes the form (or the code that built a widget) gave each widget,
// kept across style sheets. A style sheet's min-width, min-height, max-width or max-height
// becomes the widget's minimum or maximum size, and a later sheet without that rule leaves the
// toolkit's default (no minimum, no maximum) rather than the form's value; switching skins has
// to leave the layout as built.
#pragma once

#include <QString>

class QWidget;

// Notes the minimum and maximum size of root and of every widget below it that has none noted
// yet (in the widget's dynamic properties "qb_formMinimumSize" and
// "qb_formMaximumSize"). Call it once a part of the tree is
// built and before a style sheet has polished it.
void rememberFormSizes(QWidget* root);

// Sets sheet as root's style sheet (the empty one included). Afterwards each widget has the
// minimum and maximum the sheet gives it, and where the sheet gives none, the one it had: the
// toolkit drops a size that an earlier sheet gave to its default (no minimum, no maximum), and a
// size measured at that default after the new sheet is polished in gets the noted one back.
void applyStyleSheetKeepingFormSizes(QWidget* root, const QString& sheet);
