#include "window/accessibility/item_view_accessible.h"

#include <utility>

#include <QAbstractItemView>
#include <QItemSelection>
#include <QItemSelectionModel>
#include <QPersistentModelIndex>
#include <QTreeView>

#include "window/accessibility/leaf_accessible.h"

namespace druvenke {
namespace {

const QTreeView* asTree(const QAbstractItemView* view)
{
    return qobject_cast<const QTreeView*>(view);
}

QModelIndex firstRow(const QAbstractItemView* view)
{
    return view->model()->index(0, 0, view->rootIndex());
}

// The rows as shown: a list's rows, or a tree's expanded nodes depth first.
int rowsShown(const QAbstractItemView* view)
{
    if (const QTreeView* tree = asTree(view)) {
        int count = 0;
        for (QModelIndex row = firstRow(view); row.isValid(); row = tree->indexBelow(row))
            ++count;
        return count;
    }
    return view->model()->rowCount(view->rootIndex());
}

QModelIndex rowAt(const QAbstractItemView* view, int position)
{
    if (position < 0)
        return {};
    if (const QTreeView* tree = asTree(view)) {
        QModelIndex row = firstRow(view);
        for (; row.isValid() && position > 0; --position)
            row = tree->indexBelow(row);
        return row;
    }
    return view->model()->index(position, 0, view->rootIndex());
}

// One row: a list item or a tree item named by its text, with no children of its own.
class RowAccessible : public LeafAccessible, public QAccessibleActionInterface {
public:
    RowAccessible(QAbstractItemView* view, const QModelIndex& index, QAccessible::Role role)
        : LeafAccessible(view), index_(index), role_(role)
    {
    }

    QAbstractItemView* itemView() const { return static_cast<QAbstractItemView*>(owner()); }
    QModelIndex index() const { return index_; }

    bool isValid() const override { return LeafAccessible::isValid() && index_.isValid(); }
    QAccessible::Role role() const override { return role_; }

    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name || !isValid())
            return {};
        return index_.data(Qt::DisplayRole).toString();
    }

    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect area = itemView()->visualRect(index_);
        return {itemView()->viewport()->mapToGlobal(area.topLeft()), area.size()};
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        state.focusable = true;
        state.focused = itemView()->hasFocus() && itemView()->currentIndex() == index_;
        state.selectable = itemView()->selectionMode() != QAbstractItemView::NoSelection;
        state.selected = itemView()->selectionModel()->isSelected(index_);
        state.invisible = !itemView()->isVisible();
        state.offscreen = !itemView()->viewport()->rect().intersects(itemView()->visualRect(index_));
        if (const QTreeView* tree = asTree(itemView()); tree && tree->model()->hasChildren(index_)) {
            state.expandable = true;
            state.expanded = tree->isExpanded(index_);
            state.collapsed = !state.expanded;
        }
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface*>(this);
        return nullptr;
    }

    // Press picks the row alone, as a click does; a tree node with children also toggles
    // between expanded and collapsed.
    QStringList actionNames() const override
    {
        QStringList names{pressAction()};
        if (state().expandable)
            names.append(toggleAction());
        return names;
    }

    void doAction(const QString& name) override
    {
        if (!isValid())
            return;
        if (name == pressAction()) {
            itemView()->selectionModel()->setCurrentIndex(index_, QItemSelectionModel::ClearAndSelect);
        } else if (name == toggleAction()) {
            if (auto* tree = qobject_cast<QTreeView*>(itemView()))
                tree->setExpanded(index_, !tree->isExpanded(index_));
        }
    }

    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPersistentModelIndex index_;
    QAccessible::Role role_;
};

}  // namespace

ItemViewAccessible::ItemViewAccessible(QAbstractItemView* view, QAccessible::Role role)
    : QAccessibleWidget(view, role)
{
    // Positions are remembered with their interfaces; whatever moves rows forgets them all.
    const auto forget = [this] { forgetRows(); };
    const QAbstractItemModel* model = view->model();
    QObject::connect(model, &QAbstractItemModel::rowsInserted, &watcher_, forget);
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, &watcher_, forget);
    QObject::connect(model, &QAbstractItemModel::rowsMoved, &watcher_, forget);
    QObject::connect(model, &QAbstractItemModel::modelReset, &watcher_, forget);
    QObject::connect(model, &QAbstractItemModel::layoutChanged, &watcher_, forget);
    if (const QTreeView* tree = asTree(view)) {
        QObject::connect(tree, &QTreeView::expanded, &watcher_, forget);
        QObject::connect(tree, &QTreeView::collapsed, &watcher_, forget);
    }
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
    const QHash<int, QAccessible::Id> rows = std::exchange(rows_, {});
    for (const QAccessible::Id id : rows)
        QAccessible::deleteAccessibleInterface(id);
}

QAccessible::State ItemViewAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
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
    return rowsShown(view());
}

QAccessibleInterface* ItemViewAccessible::child(int index) const
{
    const QModelIndex row = rowAt(view(), index);
    if (!row.isValid())
        return nullptr;
    if (const auto known = rows_.constFind(index); known != rows_.cend())
        return QAccessible::accessibleInterface(*known);
    auto* made = new RowAccessible(view(), row,
                                   role() == QAccessible::Tree ? QAccessible::TreeItem
                                                               : QAccessible::ListItem);
    rows_.insert(index, QAccessible::registerAccessibleInterface(made));
    return made;
}

int ItemViewAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    const auto* row = dynamic_cast<const RowAccessible*>(child);
    if (row == nullptr || row->itemView() != view())
        return -1;
    return rowPosition(view(), row->index());
}

QAccessibleInterface* ItemViewAccessible::childAt(int x, int y) const
{
    const QModelIndex index = view()->indexAt(view()->viewport()->mapFromGlobal(QPoint(x, y)));
    return index.isValid() ? child(rowPosition(view(), index)) : nullptr;
}

QAccessibleInterface* ItemViewAccessible::focusChild() const
{
    if (!view()->hasFocus())
        return nullptr;
    return child(rowPosition(view(), view()->currentIndex()));
}

int ItemViewAccessible::rowPosition(const QAbstractItemView* view, const QModelIndex& index)
{
    if (!index.isValid() || index.model() != view->model())
        return -1;
    const QModelIndex row = index.siblingAtColumn(0);
    if (const QTreeView* tree = asTree(view)) {
        int position = 0;
        for (QModelIndex shown = firstRow(view); shown.isValid(); shown = tree->indexBelow(shown)) {
            if (shown == row)
                return position;
            ++position;
        }
        return -1;
    }
    return row.parent() == view->rootIndex() ? row.row() : -1;
}

void announceCurrentRow(QAbstractItemView* view, const QModelIndex& current)
{
    const int position = ItemViewAccessible::rowPosition(view, current);
    if (!QAccessible::isActive() || position < 0 || !view->hasFocus())
        return;
    QAccessibleEvent event(view, QAccessible::Focus);
    event.setChild(position);
    QAccessible::updateAccessibility(&event);
}

void announceSelection(QAbstractItemView* view, const QItemSelection& selected,
                       const QItemSelection& deselected)
{
    if (!QAccessible::isActive())
        return;
    const auto announce = [view](const QItemSelection& rows, QAccessible::Event type) {
        const QModelIndexList indexes = rows.indexes();
        const int position =
            indexes.isEmpty() ? -1 : ItemViewAccessible::rowPosition(view, indexes.first());
        if (position < 0)
            return;
        QAccessibleEvent event(view, type);
        event.setChild(position);
        QAccessible::updateAccessibility(&event);
    };
    announce(selected, QAccessible::SelectionAdd);
    announce(deselected, QAccessible::SelectionRemove);
}

}  // namespace druvenke
