/*
 * Maps between a view's display order and model indexes. A list's rows are the root's direct
 * children, counted and indexed straight from the model. For a tree, each function walks from the
 * first top-level row with QTreeView::indexBelow, which skips collapsed subtrees, so each call
 * costs time in proportion to the rows shown.
 */
#include "window/accessibility/shown_rows.h"

#include <QAbstractItemView>
#include <QTreeView>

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

}  // namespace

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

QModelIndex rowShownAt(const QAbstractItemView* view, int position)
{
    if (position < 0)
        return {};
    if (const QTreeView* tree = asTree(view)) {
        QModelIndex row = firstRow(view);
        // Steps down position times. Past the end indexBelow yields an invalid index, which is
        // returned; for example, position 5 of 3 shown rows is invalid.
        for (; row.isValid() && position > 0; --position)
            row = tree->indexBelow(row);
        return row;
    }
    return view->model()->index(position, 0, view->rootIndex());
}

int shownPosition(const QAbstractItemView* view, const QModelIndex& index)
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
    // A list row counts only when its parent is the root index.
    return row.parent() == view->rootIndex() ? row.row() : -1;
}

}  // namespace druvenke
