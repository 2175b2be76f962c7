/*
 * Turns the picture label into a clickable banner: a left press followed by a release that click_
 * accepts within rect(), or an unmodified press key, emits clicked, and each paint adds a navy
 * focus outline after the label's own. The first banner built installs one accessibility factory
 * for the whole process, which hands Banner objects a BannerAccessible.
 */
#include "window/widgets/banner.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>

#include "window/accessibility/banner_accessible.h"
#include "window/colours.h"
#include "window/widgets/focus_outline.h"

namespace druvenke {

namespace {

QAccessibleInterface* bannerAccessible(const QString& className, QObject* object)
{
    // Qt asks every installed factory about every accessible object; other class names get null so
    // the default interfaces still apply.
    if (className != QLatin1String("druvenke::Banner"))
        return nullptr;
    return new BannerAccessible(static_cast<Banner*>(object));
}

}  // namespace

Banner::Banner(const QPixmap& picture, QWidget* parent) : QLabel(parent)
{
    // A static local's initialiser runs once, so later banners do not install the factory again.
    static const bool factoryInstalled = (QAccessible::installFactory(bannerAccessible), true);
    Q_UNUSED(factoryInstalled);

    setPixmap(picture);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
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
    // click_ judges the release against its recorded press before the base handler sees it;
    // clicked is emitted last.
    const bool click = click_.release(*event, rect());
    QLabel::mouseReleaseEvent(event);
    if (click)
        emit clicked();
}

void Banner::keyPressEvent(QKeyEvent* event)
{
    if (isPressKey(*event))
        emit clicked();
    else
        QLabel::keyPressEvent(event);
}

void Banner::paintEvent(QPaintEvent* event)
{
    QLabel::paintEvent(event);
    paintFocusOutline(*this, colours::kNavy);
}

}  // namespace druvenke
