// How assistive technology sees the folder tree and the file list: a tree or a list, named by
// the view's accessible name, whose children are its top rows (a list's rows, the tree's root
// node) and nothing else: no header row, no scroll bars. A tree's nodes hold their child
// nodes while expanded (ItemRowAccessible). A view that lets several rows be selected says so
// (multiselectable).
//
// It is also a table of one column whose rows are the rows shown, in display order (a
// tree's expanded nodes depth first), with their selection: a screen reader says "row 3 of
// 12" and how many are selected. The views' focus and selection events name the row's own
// interface; a tree sends its own through announceCurrentRow and announceSelection, since
// QTreeView counts a header row in its events even while the header is hidden.
#pragma once

#include <QAccessibleWidget>
#include <QHash>
#include <QObject>

class QAbstractItemView;
class QItemSelection;
class QModelIndex;

namespace druvenke {

class ItemViewAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    // role: QAccessible::List or QAccessible::Tree.
    ItemViewAccessible(QAbstractItemView* view, QAccessible::Role role);
    ~ItemViewAccessible() override;

    QAccessible::State state() const override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    // The interface of the row at index, made on demand and kept while its row lives, through
    // expanding, collapsing and rows coming and going around it; nullptr for an invalid index.
    // Rows are told apart by the item behind their index (each item of the list and tree
    // widgets' models has its own).
    QAccessibleInterface* rowInterface(const QModelIndex& index) const;

    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override;
    int selectedCellCount() const override;
    QList<QAccessibleInterface*> selectedCells() const override;
    QString columnDescription(int) const override { return {}; }
    QString rowDescription(int) const override { return {}; }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override;
    int columnCount() const override { return 1; }
    int rowCount() const override;
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override;
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int row) const override;
    bool selectRow(int row) override;
    bool selectColumn(int) override { return false; }
    bool unselectRow(int row) override;
    bool unselectColumn(int) override { return false; }
    // The model's own signals keep the rows up to date.
    void modelChange(QAccessibleTableModelChangeEvent*) override {}

private:
    QAbstractItemView* view() const;
    void forgetRows() const;
    void forgetRemovedRows() const;

    QObject watcher_;
    mutable QHash<const void*, QAccessible::Id> rows_;
};

// Tells assistive technology that current became the focused row of view.
void announceCurrentRow(QAbstractItemView* view, const QModelIndex& current);
// Tells assistive technology about the first row selected and the first deselected.
void announceSelection(QAbstractItemView* view, const QItemSelection& selected,
                       const QItemSelection& deselected);

}  // namespace druvenke
