// How assistive technology sees the folder tree and the file list: a tree or a list, named by
// the view's accessible name, whose children are its rows as shown, in display order (a
// tree's expanded nodes depth first), and nothing else: no header row, no scroll bars. A view
// that lets several rows be selected says so (multiselectable).
//
// A row's child index is its place in that order. The views' focus and selection events
// carry the same index: a list's are its rows already; a tree sends its own through
// announceCurrentRow and announceSelection, since QTreeView counts a header row in its
// events even while the header is hidden.
#pragma once

#include <QAccessibleWidget>
#include <QHash>
#include <QObject>

class QAbstractItemView;
class QItemSelection;
class QModelIndex;

namespace druvenke {

class ItemViewAccessible : public QAccessibleWidget {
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

    // The place of index among the rows shown, or -1 when it is not shown.
    static int rowPosition(const QAbstractItemView* view, const QModelIndex& index);

private:
    QAbstractItemView* view() const;
    // Row interfaces are made on demand and kept until the rows move.
    void forgetRows() const;

    QObject watcher_;
    mutable QHash<int, QAccessible::Id> rows_;
};

// Tells assistive technology that current became the focused row of view.
void announceCurrentRow(QAbstractItemView* view, const QModelIndex& current);
// Tells assistive technology about the first row selected and the first deselected.
void announceSelection(QAbstractItemView* view, const QItemSelection& selected,
                       const QItemSelection& deselected);

}  // namespace druvenke
