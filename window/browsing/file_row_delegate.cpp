/*
 * Paints a file row by hand: the icon, then the highlight band and the elided name right of the
 * icon column, then the focus outline over the band. sizeHint keeps the base width but fixes every
 * row at kRowHeight, whatever the font.
 */
#include "window/browsing/file_row_delegate.h"

#include <QIcon>
#include <QPainter>
#include <QStyle>

#include "window/browsing/file_type_icons.h"
#include "window/browsing/item_focus.h"

namespace druvenke {

void FileRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const
{
    const QRect row = option.rect;
    const bool selected = option.state & QStyle::State_Selected;
    const QPalette::ColorGroup group = rowColourGroup(option);
    const QString name = index.data(Qt::DisplayRole).toString();
    const QIcon icon = icons_->iconFor(name);
    const QSize iconSize = option.decorationSize;
    // Centred vertically: a 16-pixel icon in an 18-pixel row starts 1 pixel below the top.
    const QRect iconRect(row.left() + kIconInset,
                         row.top() + (row.height() - iconSize.height()) / 2, iconSize.width(),
                         iconSize.height());
    icon.paint(painter, iconRect, Qt::AlignCenter, selected ? QIcon::Selected : QIcon::Normal);

    // The band starts after the 24-pixel icon column, so the highlight never covers the icon.
    const QRect band(row.left() + kIconColumn, row.top(), row.width() - kIconColumn, row.height());
    if (selected)
        painter->fillRect(selectionFill(band, option),
                          option.palette.brush(group, QPalette::Highlight));
    const QRect textRect = band.adjusted(kTextGap, 0, 0, 0);
    // Names wider than the text area end in an ellipsis.
    const QString shown = option.fontMetrics.elidedText(name, Qt::ElideRight, textRect.width());
    // Restored before the outline is drawn, so the changed font and pen do not carry over.
    painter->save();
    painter->setFont(option.font);
    painter->setPen(
        option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    painter->restore();
    drawRowFocusOutline(painter, band, option);
}

QSize FileRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QSize natural = QStyledItemDelegate::sizeHint(option, index);
    return QSize(natural.width(), kRowHeight);
}

}  // namespace druvenke
