/*
 * Places a selected row's fill and draws its focus outline for the folder tree and the file list,
 * both reading the row's state from the same style option so that fill and outline agree.
 */
#include "window/browsing/item_focus.h"

#include <QPainter>
#include <QStyleOptionViewItem>

namespace druvenke {

QPalette::ColorGroup rowColourGroup(const QStyleOptionViewItem& option)
{
    if (!(option.state & QStyle::State_Enabled))
        return QPalette::Disabled;
    return (option.state & QStyle::State_Active) ? QPalette::Active : QPalette::Inactive;
}

bool hasFocusOutline(const QStyleOptionViewItem& option)
{
    return option.state & QStyle::State_HasFocus;
}

QRect selectionFill(const QRect& row, const QStyleOptionViewItem& option)
{
    // Example: a 100×20 row at (0,0) gets its fill from (2,2) to (97,17), leaving a 2-pixel band
    // for the outline.
    return hasFocusOutline(option) ? row.adjusted(2, 2, -2, -2) : row;
}

void drawRowFocusOutline(QPainter* painter, const QRect& row, const QStyleOptionViewItem& option)
{
    if (!hasFocusOutline(option))
        return;
    painter->save();
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(option.palette.color(rowColourGroup(option), QPalette::Highlight), 0));
    // A rectangle drawn with a one-pixel pen reaches one pixel past right and bottom, so shrinking
    // by one keeps the outline inside row.
    painter->drawRect(row.adjusted(0, 0, -1, -1));
    painter->restore();
}

}  // namespace druvenke
