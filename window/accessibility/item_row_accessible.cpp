/*
 * Exposes one model row of a list or tree view as an accessible element with no QObject. It holds
 * the view through a QPointer and the row through a persistent index, so it turns invalid when
 * either goes. Parent and child lookups go back through the view's ItemViewAccessible, whose
 * rowInterface keeps one interface per row, so the same objects come back across calls. A row has
 * children only while it is an expanded tree node. As a table cell it sits in column 0, and its
 * row number is its place among the rows shown, counted by shownPosition.
 */
#include "window/accessibility/item_row_accessible.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QTreeView>
#include <QWindow>

#include "window/accessibility/item_view_accessible.h"
#include "window/accessibility/shown_rows.h"

namespace druvenke {

ItemRowAccessible::ItemRowAccessible(QAbstractItemView* view, const QModelIndex& index,
                                     QAccessible::Role role)
    : view_(view), index_(index), role_(role)
{
}

bool ItemRowAccessible::isValid() const
{
    return view_ != nullptr && index_.isValid();
}

QWindow* ItemRowAccessible::window() const
{
    return view_ ? view_->window()->windowHandle() : nullptr;
}

ItemViewAccessible* ItemRowAccessible::viewAccessible() const
{
    // QAccessible keeps one interface per widget, so this finds the view's own ItemViewAccessible;
    // the cast gives nullptr if the view has some other interface.
    return dynamic_cast<ItemViewAccessible*>(QAccessible::queryAccessibleInterface(view_.data()));
}

bool ItemRowAccessible::expandedNode() const
{
    const auto* tree = qobject_cast<const QTreeView*>(view_.data());
    // A list view has no expansion, so only a tree row can count as expanded.
    return tree != nullptr && tree->isExpanded(index_);
}

QString ItemRowAccessible::text(QAccessible::Text t) const
{
    if (t != QAccessible::Name || !isValid())
        return {};
    return index_.data(Qt::DisplayRole).toString();
}

QRect ItemRowAccessible::rect() const
{
    if (!isValid())
        return {};
    const QRect area = view_->visualRect(index_);
    // visualRect is in viewport coordinates, so its corner is mapped from the viewport, not the
    // view, to reach screen coordinates.
    return {view_->viewport()->mapToGlobal(area.topLeft()), area.size()};
}

QAccessible::State ItemRowAccessible::state() const
{
    QAccessible::State state;
    if (!isValid()) {
        state.invalid = true;
        return state;
    }
    state.focusable = true;
    state.focused = view_->hasFocus() && view_->currentIndex() == index_;
    state.selectable = view_->selectionMode() != QAbstractItemView::NoSelection;
    state.selected = isSelected();
    state.invisible = !view_->isVisible();
    // Offscreen means scrolled out of the viewport, while invisible means the whole view is
    // hidden.
    state.offscreen = !view_->viewport()->rect().intersects(view_->visualRect(index_));
    // Only tree rows that have model children are expandable; a list row never reports any
    // expansion state.
    if (qobject_cast<const QTreeView*>(view_.data()) && view_->model()->hasChildren(index_)) {
        state.expandable = true;
        state.expanded = expandedNode();
        state.collapsed = !state.expanded;
    }
    return state;
}

QAccessibleInterface* ItemRowAccessible::parent() const
{
    if (!isValid())
        return nullptr;
    const QModelIndex above = index_.parent();
    // A parent at the view's root index is the view itself, so top-level rows answer with the
    // view's interface.
    if (above.isValid() && above != view_->rootIndex()) {
        if (ItemViewAccessible* owner = viewAccessible())
            return owner->rowInterface(above);
    }
    return QAccessible::queryAccessibleInterface(view_.data());
}

int ItemRowAccessible::childCount() const
{
    // A collapsed node reports no children, so a client walking down never meets rows that are not
    // shown.
    return isValid() && expandedNode() ? view_->model()->rowCount(index_) : 0;
}

QAccessibleInterface* ItemRowAccessible::child(int index) const
{
    if (index < 0 || index >= childCount())
        return nullptr;
    ItemViewAccessible* owner = viewAccessible();
    return owner ? owner->rowInterface(view_->model()->index(index, 0, index_)) : nullptr;
}

int ItemRowAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    const auto* row = dynamic_cast<const ItemRowAccessible*>(child);
    // The child must be a row of the same view, directly under this index, and this node must be
    // expanded, matching childCount.
    if (row == nullptr || !isValid() || row->view_ != view_ || row->index_.parent() != index_ ||
        !expandedNode())
        return -1;
    return row->index_.row();
}

// The child on the way to the row under the point, as a client walking down expects.
QAccessibleInterface* ItemRowAccessible::childAt(int x, int y) const
{
    // childCount is 0 when the row is invalid, so view_ is non-null from here on.
    if (childCount() == 0)
        return nullptr;
    QModelIndex below = view_->indexAt(view_->viewport()->mapFromGlobal(QPoint(x, y)));
    // This climbs from the row under the point until its parent is this row, giving the direct
    // child on the path. For example, a point over a grandchild yields the child that holds it. A
    // point outside this row's subtree climbs to an invalid index and gives nullptr.
    while (below.isValid() && below.parent() != index_)
        below = below.parent();
    ItemViewAccessible* owner = viewAccessible();
    return below.isValid() && owner ? owner->rowInterface(below) : nullptr;
}

void* ItemRowAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::ActionInterface)
        return static_cast<QAccessibleActionInterface*>(this);
    if (type == QAccessible::TableCellInterface)
        return static_cast<QAccessibleTableCellInterface*>(this);
    return nullptr;
}

QStringList ItemRowAccessible::actionNames() const
{
    QStringList names{pressAction()};
    if (state().expandable)
        names.append(toggleAction());
    return names;
}

void ItemRowAccessible::doAction(const QString& name)
{
    if (!isValid())
        return;
    if (name == pressAction()) {
        // ClearAndSelect makes this row the only selected row and the current one, as a plain
        // click does.
        view_->selectionModel()->setCurrentIndex(index_, QItemSelectionModel::ClearAndSelect);
    } else if (name == toggleAction()) {
        if (auto* tree = qobject_cast<QTreeView*>(view_.data()))
            tree->setExpanded(index_, !tree->isExpanded(index_));
    }
}

bool ItemRowAccessible::isSelected() const
{
    return isValid() && view_->selectionModel()->isSelected(index_);
}

int ItemRowAccessible::rowIndex() const
{
    // The result is -1 when the row is not shown, for example under a collapsed node.
    return isValid() ? shownPosition(view_, index_) : -1;
}

QAccessibleInterface* ItemRowAccessible::table() const
{
    return QAccessible::queryAccessibleInterface(view_.data());
}

}  // namespace druvenke
