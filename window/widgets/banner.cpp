#include "window/widgets/banner.h"

#include <QAccessible>
#include <QMouseEvent>

#include "window/colours.h"
#include "window/widgets/clickable_accessible.h"

namespace druvenke {

namespace {

QAccessibleInterface* bannerAccessible(const QString& className, QObject* object)
{
    if (className != QLatin1String("druvenke::Banner"))
        return nullptr;
    auto* banner = static_cast<Banner*>(object);
    return new ClickableAccessible(banner, [banner] { emit banner->clicked(); });
}

}  // namespace

Banner::Banner(const QPixmap& picture, QWidget* parent) : QLabel(parent)
{
    static const bool factoryInstalled = (QAccessible::installFactory(bannerAccessible), true);
    Q_UNUSED(factoryInstalled);

    setPixmap(picture);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setCursor(Qt::PointingHandCursor);
    // The strips beside and below the picture show sky blue, whatever the style paints.
    QPalette colours = palette();
    colours.setColor(QPalette::Window, colours::kSkyBlue);
    setPalette(colours);
    setAutoFillBackground(true);
}

void Banner::mousePressEvent(QMouseEvent* event)
{
    click_.press(*event);
    QLabel::mousePressEvent(event);
}

void Banner::mouseReleaseEvent(QMouseEvent* event)
{
    const bool click = click_.release(*event, rect());
    QLabel::mouseReleaseEvent(event);
    if (click)
        emit clicked();
}

}  // namespace druvenke
