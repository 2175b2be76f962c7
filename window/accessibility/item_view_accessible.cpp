/*
 * Exposes a list or tree view as a container of its top-level rows and as a one-column table of
 * every row shown. Row interfaces are cached, keyed by the model item pointer. rowInterface makes
 * and registers each row's ItemRowAccessible on first request; rowsRemoved drops rows whose
 * persistent index went invalid, and modelReset drops them all. Table calls map row numbers
 * through rowsShown, rowShownAt and shownPosition. announceCurrentRow and announceSelection send
 * focus and selection events naming the cached row interfaces.
 */
#include "window/accessibility/item_view_accessible.h"

#include <algorithm>
#include <utility>

#include <QAbstractItemView>
#include <QItemSelection>
#include <QItemSelectionModel>
#include <QTreeView>

#include "window/accessibility/item_row_accessible.h"
#include "window/accessibility/shown_rows.h"

namespace druvenke {

ItemViewAccessible::ItemViewAccessible(QAbstractItemView* view, QAccessible::Role role)
    : QAccessibleWidget(view, role)
{
    // A screen reader holds on to the rows it met: they stay the same objects while they live.
    const QAbstractItemModel* model = view->model();
    // The connections hang on watcher_, a member object, so they are cut when this interface is
    // destroyed and the lambdas never run with a dangling this.
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, &watcher_,
                     [this] { forgetRemovedRows(); });
    QObject::connect(model, &QAbstractItemModel::modelReset, &watcher_, [this] { forgetRows(); });
}

ItemViewAccessible::~ItemViewAccessible()
{
    forgetRows();
}

QAbstractItemView* ItemViewAccessible::view() const
{
    return static_cast<QAbstractItemView*>(widget());
}

void ItemViewAccessible::forgetRows() const
{
    // The cache is emptied before any interface is deleted, and the loop walks the taken copy.
    const QHash<const void*, QAccessible::Id> rows = std::exchange(rows_, {});
    for (const QAccessible::Id id : rows)
        QAccessible::deleteAccessibleInterface(id);
}

// A removed row's index is no longer valid, nor are those of the rows below it.
void ItemViewAccessible::forgetRemovedRows() const
{
    for (auto row = rows_.begin(); row != rows_.end();) {
        // A row is dropped only when its persistent index went invalid; rows that merely moved
        // keep their interface.
        if (!QAccessible::accessibleInterface(*row)->isValid()) {
            QAccessible::deleteAccessibleInterface(*row);
            row = rows_.erase(row);
        } else {
            ++row;
        }
    }
}

QAccessibleInterface* ItemViewAccessible::rowInterface(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != view()->model())
        return nullptr;
    // Any column maps to column 0, so every cell of one row shares one interface.
    const QModelIndex row = index.siblingAtColumn(0);
    // The key is the item's internal pointer, which stays the same when rows around it are
    // inserted or removed, so the row keeps its interface.
    if (const auto known = rows_.constFind(row.internalPointer()); known != rows_.cend())
        return QAccessible::accessibleInterface(*known);
    auto* made = new ItemRowAccessible(
        view(), row, role() == QAccessible::Tree ? QAccessible::TreeItem : QAccessible::ListItem);
    rows_.insert(row.internalPointer(), QAccessible::registerAccessibleInterface(made));
    return made;
}

QAccessible::State ItemViewAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    // ExtendedSelection also sets extSelectable; SingleSelection and NoSelection fall to the
    // default and set neither flag.
    switch (view()->selectionMode()) {
    case QAbstractItemView::ExtendedSelection:
        state.extSelectable = true;
        state.multiSelectable = true;
        break;
    case QAbstractItemView::MultiSelection:
    case QAbstractItemView::ContiguousSelection:
        state.multiSelectable = true;
        break;
    default:
        break;
    }
    return state;
}

int ItemViewAccessible::childCount() const
{
    // Only rows directly under the root index are children; deeper rows hang under their parent
    // rows.
    return view()->model()->rowCount(view()->rootIndex());
}

QAccessibleInterface* ItemViewAccessible::child(int index) const
{
    if (index < 0 || index >= childCount())
        return nullptr;
    return rowInterface(view()->model()->index(index, 0, view()->rootIndex()));
}

int ItemViewAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    const auto* row = dynamic_cast<const ItemRowAccessible*>(child);
    if (row == nullptr || row->itemView() != view() || row->index().parent() != view()->rootIndex())
        return -1;
    return row->index().row();
}

// The deepest row under the point, as a client walking down from the view expects.
QAccessibleInterface* ItemViewAccessible::childAt(int x, int y) const
{
    const QModelIndex index = view()->indexAt(view()->viewport()->mapFromGlobal(QPoint(x, y)));
    QModelIndex top = index;
    // This climbs to the top-level ancestor, the only rows that are this view's children;
    // ItemRowAccessible::childAt continues downward from there.
    while (top.isValid() && top.parent() != view()->rootIndex())
        top = top.parent();
    return top.isValid() ? rowInterface(top) : nullptr;
}

QAccessibleInterface* ItemViewAccessible::focusChild() const
{
    if (!view()->hasFocus())
        return nullptr;
    // An invalid current index gives nullptr through rowInterface.
    return rowInterface(view()->currentIndex());
}

void* ItemViewAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TableInterface)
        return static_cast<QAccessibleTableInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QAccessibleInterface* ItemViewAccessible::cellAt(int row, int column) const
{
    // Row numbers are positions among the rows shown. For example, in a tree whose first node is
    // expanded with two children, row 2 is the second child.
    return column == 0 ? rowInterface(rowShownAt(view(), row)) : nullptr;
}

QList<int> ItemViewAccessible::selectedRows() const
{
    QList<int> rows;
    for (const QModelIndex& index : view()->selectionModel()->selectedRows()) {
        const int position = shownPosition(view(), index);
        // Selected rows hidden under a collapsed node have no position and are left out.
        if (position >= 0)
            rows.append(position);
    }
    // Selection order is not display order, so the positions are sorted.
    std::sort(rows.begin(), rows.end());
    return rows;
}

int ItemViewAccessible::selectedRowCount() const
{
    return static_cast<int>(selectedRows().size());
}

int ItemViewAccessible::selectedCellCount() const
{
    // With one column, each selected row is exactly one selected cell.
    return selectedRowCount();
}

QList<QAccessibleInterface*> ItemViewAccessible::selectedCells() const
{
    QList<QAccessibleInterface*> cells;
    for (const int row : selectedRows())
        cells.append(cellAt(row, 0));
    return cells;
}

int ItemViewAccessible::rowCount() const
{
    return rowsShown(view());
}

bool ItemViewAccessible::isRowSelected(int row) const
{
    const QModelIndex index = rowShownAt(view(), row);
    return index.isValid() && view()->selectionModel()->isSelected(index);
}

bool ItemViewAccessible::selectRow(int row)
{
    const QModelIndex index = rowShownAt(view(), row);
    if (!index.isValid() || view()->selectionMode() == QAbstractItemView::NoSelection)
        return false;
    // In single selection a new pick replaces the old one; otherwise the row is added to the
    // selection.
    const bool single = view()->selectionMode() == QAbstractItemView::SingleSelection;
    view()->selectionModel()->setCurrentIndex(index, single ? QItemSelectionModel::ClearAndSelect
                                                            : QItemSelectionModel::Select);
    return true;
}

bool ItemViewAccessible::unselectRow(int row)
{
    const QModelIndex index = rowShownAt(view(), row);
    if (!index.isValid() || !view()->selectionModel()->isSelected(index))
        return false;
    // Deselect affects only this row; the current index stays where it is.
    view()->selectionModel()->select(index, QItemSelectionModel::Deselect);
    return true;
}

namespace {

void announceRow(QAbstractItemView* view, const QModelIndex& index, QAccessible::Event type)
{
    auto* owner = dynamic_cast<ItemViewAccessible*>(QAccessible::queryAccessibleInterface(view));
    QAccessibleInterface* row = owner ? owner->rowInterface(index) : nullptr;
    // Rows that are not shown get no event, so a client is never told of a row it cannot reach.
    if (row == nullptr || shownPosition(view, index) < 0)
        return;
    QAccessibleEvent event(row, type);
    QAccessible::updateAccessibility(&event);
}

}  // namespace

void announceCurrentRow(QAbstractItemView* view, const QModelIndex& current)
{
    // Focus events go out only while the view has focus.
    if (QAccessible::isActive() && view->hasFocus())
        announceRow(view, current, QAccessible::Focus);
}

void announceSelection(QAbstractItemView* view, const QItemSelection& selected,
                       const QItemSelection& deselected)
{
    if (!QAccessible::isActive())
        return;
    // Only the first index of each selection is announced, so selecting many rows at once sends at
    // most one add and one remove event.
    if (!selected.indexes().isEmpty())
        announceRow(view, selected.indexes().first(), QAccessible::SelectionAdd);
    if (!deselected.indexes().isEmpty())
        announceRow(view, deselected.indexes().first(), QAccessible::SelectionRemove);
}

}  // namespace druvenke
