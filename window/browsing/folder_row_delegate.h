// Draws a node of the folder tree as the style does, except its keyboard focus: the focused
// node is outlined in the highlight colour (item_focus.h), where the style's own focus frame
// is too faint to see.
#pragma once

#include <QStyledItemDelegate>

namespace druvenke {

class FolderRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};

}  // namespace druvenke
