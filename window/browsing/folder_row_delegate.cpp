/*
 * Paints a tree node through the style with its focus state removed, then draws the outline
 * itself. A node that is both outlined and selected gets its highlight filled here and is drawn
 * unselected, in the highlighted-text colour.
 */
#include "window/browsing/folder_row_delegate.h"

#include <QPainter>

#include "window/browsing/item_focus.h"

namespace druvenke {

void FolderRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const
{
    QStyleOptionViewItem node(option);
    // Without State_HasFocus the style draws no focus frame of its own.
    node.state &= ~QStyle::State_HasFocus;
    if (hasFocusOutline(option) && (option.state & QStyle::State_Selected)) {
        // The highlight keeps inside the outline; the style then draws the text as on it.
        const QPalette::ColorGroup group = rowColourGroup(option);
        painter->fillRect(selectionFill(option.rect, option),
                          option.palette.brush(group, QPalette::Highlight));
        node.state &= ~QStyle::State_Selected;
        node.palette.setBrush(QPalette::Text,
                              option.palette.brush(group, QPalette::HighlightedText));
    }
    QStyledItemDelegate::paint(painter, node, index);
    drawRowFocusOutline(painter, option.rect, option);
}

}  // namespace druvenke
