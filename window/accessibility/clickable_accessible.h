// How assistive technology sees a widget that acts as a link (the link labels, the banner):
// a link named by the widget's accessible name, or its text, with a press action that does
// what a left click does.
#pragma once

#include <functional>

#include <QAccessibleWidget>

namespace druvenke {

class ClickableAccessible : public QAccessibleWidget {
public:
    ClickableAccessible(QWidget* widget, std::function<void()> press);

    QString text(QAccessible::Text t) const override;
    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;

private:
    std::function<void()> press_;
};

}  // namespace druvenke
