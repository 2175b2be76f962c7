#include "window/widgets/banner.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>

#include "window/accessibility/clickable_accessible.h"
#include "window/accessibility/leaf_accessible.h"
#include "window/colours.h"
#include "window/widgets/focus_outline.h"

namespace druvenke {

namespace {

// The banner's picture, as the image inside the link, named as the link is.
class PictureAccessible : public LeafAccessible {
public:
    explicit PictureAccessible(Banner* banner) : LeafAccessible(banner) {}

    QAccessible::Role role() const override { return QAccessible::Graphic; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.invisible = !isValid() || !banner()->isVisible();
        return state;
    }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name && isValid() ? banner()->accessibleName() : QString();
    }
    QRect rect() const override
    {
        if (!isValid())
            return {};
        return {banner()->mapToGlobal(QPoint(0, 0)), banner()->pixmap().size()};
    }

private:
    const Banner* banner() const { return static_cast<const Banner*>(owner()); }
};

class BannerAccessible : public ClickableAccessible {
public:
    explicit BannerAccessible(Banner* banner)
        : ClickableAccessible(banner, [banner] { emit banner->clicked(); }),
          picture_(QAccessible::registerAccessibleInterface(new PictureAccessible(banner)))
    {
    }
    ~BannerAccessible() override { QAccessible::deleteAccessibleInterface(picture_); }

    int childCount() const override { return 1; }
    QAccessibleInterface* child(int index) const override
    {
        return index == 0 ? QAccessible::accessibleInterface(picture_) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return child != nullptr && child == this->child(0) ? 0 : -1;
    }

private:
    QAccessible::Id picture_;
};

QAccessibleInterface* bannerAccessible(const QString& className, QObject* object)
{
    if (className != QLatin1String("druvenke::Banner"))
        return nullptr;
    return new BannerAccessible(static_cast<Banner*>(object));
}

}  // namespace

Banner::Banner(const QPixmap& picture, QWidget* parent) : QLabel(parent)
{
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
