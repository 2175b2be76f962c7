/*
 * Gives a link-role widget a press action that runs the callable passed in, listed before the base
 * widget's actions. When no name is set, the name falls back to a QLabel's text.
 */
#include "window/accessibility/clickable_accessible.h"

#include <utility>

#include <QLabel>

namespace druvenke {

ClickableAccessible::ClickableAccessible(QWidget* widget, std::function<void()> press)
    : QAccessibleWidget(widget, QAccessible::Link), press_(std::move(press))
{
}

QString ClickableAccessible::text(QAccessible::Text t) const
{
    QString result = QAccessibleWidget::text(t);
    // The label text is used only when the base name is empty, so an explicit accessible name
    // wins.
    if (t == QAccessible::Name && result.isEmpty()) {
        if (const auto* label = qobject_cast<const QLabel*>(widget()))
            result = label->text();
    }
    return result;
}

QStringList ClickableAccessible::actionNames() const
{
    return QStringList{pressAction()} + QAccessibleWidget::actionNames();
}

void ClickableAccessible::doAction(const QString& actionName)
{
    if (actionName == pressAction())
        press_();
    else
        QAccessibleWidget::doAction(actionName);
}

}  // namespace druvenke
