#include "window/accessibility/window_accessibility.h"

#include <QAbstractItemView>
#include <QAccessible>

#include "window/accessibility/item_view_accessible.h"
#include "window/accessibility/shown_children_accessible.h"

namespace druvenke {
namespace {

QAccessibleInterface* windowAccessible(const QString& className, QObject* object)
{
    if (!object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    if (className == QLatin1String("druvenke::MainWindow"))
        return new ShownChildrenAccessible(widget, QAccessible::Window);
    // Qt reaches a class's own name before its base classes', so this is asked only for
    // widgets that no more specific interface claims: the plain panels.
    if (className == QLatin1String("QWidget"))
        return new ShownChildrenAccessible(widget, QAccessible::Client);
    if (className == QLatin1String("druvenke::FileList"))
        return new ItemViewAccessible(static_cast<QAbstractItemView*>(widget), QAccessible::List);
    if (className == QLatin1String("druvenke::FolderTree"))
        return new ItemViewAccessible(static_cast<QAbstractItemView*>(widget), QAccessible::Tree);
    return nullptr;
}

}  // namespace

void installWindowAccessibility()
{
    static const bool installed = (QAccessible::installFactory(windowAccessible), true);
    Q_UNUSED(installed);
}

}  // namespace druvenke
