/*
 * Presents a widget whose children are only its direct child widgets that are neither windows nor
 * hidden, rebuilt on each call in QObject::children() order. childCount, child and indexOfChild
 * share that list, so indexes agree between calls while no child is shown, hidden, added or
 * removed.
 */
#include "window/accessibility/shown_children_accessible.h"

#include <QWidget>

namespace druvenke {

ShownChildrenAccessible::ShownChildrenAccessible(QWidget* widget, QAccessible::Role role)
    : QAccessibleWidget(widget, role)
{
}

QList<QWidget*> ShownChildrenAccessible::shownChildren() const
{
    QList<QWidget*> shown;
    for (QObject* object : widget()->children()) {
        // Windows of their own are the desktop's children, not this widget's.
        if (object->isWidgetType()) {
            auto* child = static_cast<QWidget*>(object);
            // isHidden rather than isVisible, so a child still counts while this widget itself is
            // not on screen.
            if (!child->isWindow() && !child->isHidden())
                shown.append(child);
        }
    }
    return shown;
}

int ShownChildrenAccessible::childCount() const
{
    return static_cast<int>(shownChildren().size());
}

QAccessibleInterface* ShownChildrenAccessible::child(int index) const
{
    const QList<QWidget*> shown = shownChildren();
    if (index < 0 || index >= shown.size())
        return nullptr;
    return QAccessible::queryAccessibleInterface(shown.at(index));
}

int ShownChildrenAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    if (child == nullptr)
        return -1;
    return static_cast<int>(shownChildren().indexOf(qobject_cast<QWidget*>(child->object())));
}

}  // namespace druvenke
