// How assistive technology sees the main window and its plain panels: a widget of the given
// role (the window a frame, named by its caption; a panel a grouping) whose children are its
// child widgets that are not hidden. A control hidden on purpose, such as the hidden
// settings the run reads, is then no part of what a screen reader walks.
#pragma once

#include <QAccessibleWidget>
#include <QList>

namespace druvenke {

class ShownChildrenAccessible : public QAccessibleWidget {
public:
    ShownChildrenAccessible(QWidget* widget, QAccessible::Role role);

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;

private:
    QList<QWidget*> shownChildren() const;
};

}  // namespace druvenke
