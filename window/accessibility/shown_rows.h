// The rows an item view shows, in display order: a list's rows, or a tree's expanded nodes
// depth first. A row's place in that order is what assistive technology calls its row.
#pragma once

class QAbstractItemView;
class QModelIndex;

namespace druvenke {

int rowsShown(const QAbstractItemView* view);
// The row shown at position, or an invalid index.
QModelIndex rowShownAt(const QAbstractItemView* view, int position);
// The place of index among the rows shown, or -1 when it is not shown.
int shownPosition(const QAbstractItemView* view, const QModelIndex& index);

}  // namespace druvenke
