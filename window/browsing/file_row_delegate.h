// Draws a row of the file list: an 18-pixel row whose first 24 pixels hold the file-type icon
// (4 pixels in, centred vertically), the name 2 pixels after that column, and the selection
// highlight only right of the icon column, where the focused row is outlined (item_focus.h).
#pragma once

#include <QStyledItemDelegate>

namespace druvenke {

class FileTypeIcons;

class FileRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 18;
    static constexpr int kIconColumn = 24;
    static constexpr int kIconInset = 4;
    static constexpr int kTextGap = 2;

    // icons supplies each row's icon by its name; it must outlive the delegate.
    FileRowDelegate(FileTypeIcons* icons, QObject* parent)
        : QStyledItemDelegate(parent), icons_(icons)
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    FileTypeIcons* icons_;
};

}  // namespace druvenke
