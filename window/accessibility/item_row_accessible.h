// One row of the folder tree or the file list as assistive technology sees it: a list item,
// or a tree item whose parent is its parent node's item (the tree for a top-level node) and
// whose children are its child nodes while it is expanded, so that the nesting tells the
// level. A cell of its view's table: its row is its place among the rows shown.
#pragma once

#include <QAccessible>
#include <QPersistentModelIndex>
#include <QPointer>

class QAbstractItemView;

namespace druvenke {

class ItemViewAccessible;

class ItemRowAccessible : public QAccessibleInterface,
                          public QAccessibleActionInterface,
                          public QAccessibleTableCellInterface {
public:
    ItemRowAccessible(QAbstractItemView* view, const QModelIndex& index, QAccessible::Role role);

    QAbstractItemView* itemView() const { return view_; }
    QModelIndex index() const { return index_; }

    bool isValid() const override;
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessible::Role role() const override { return role_; }
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::State state() const override;
    QAccessibleInterface* parent() const override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    // Press picks the row alone, as a click does; a tree node with children also toggles
    // between expanded and collapsed.
    QStringList actionNames() const override;
    void doAction(const QString& name) override;
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    bool isSelected() const override;
    QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return 0; }
    int rowIndex() const override;
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override;

private:
    ItemViewAccessible* viewAccessible() const;
    bool expandedNode() const;

    QPointer<QAbstractItemView> view_;
    QPersistentModelIndex index_;
    QAccessible::Role role_;
};

}  // namespace druvenke
