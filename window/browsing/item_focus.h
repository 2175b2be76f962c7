// The focused row of the folder tree and of the file list, drawn the same way in both: a
// 1-pixel outline in the highlight colour around the row. A selected row keeps its highlight
// fill 2 pixels inside that outline while it has the focus, so the outline stays visible.
#pragma once

#include <QPalette>
#include <QRect>

class QPainter;
class QStyleOptionViewItem;

namespace druvenke {

// The palette group a row is drawn in: disabled, active (its window has the focus) or inactive.
QPalette::ColorGroup rowColourGroup(const QStyleOptionViewItem& option);

bool hasFocusOutline(const QStyleOptionViewItem& option);

// Where a selected row's highlight goes: row itself, or inside the outline when focused.
QRect selectionFill(const QRect& row, const QStyleOptionViewItem& option);

// Draws the outline around row when the option says it has the focus.
void drawRowFocusOutline(QPainter* painter, const QRect& row, const QStyleOptionViewItem& option);

}  // namespace druvenke
