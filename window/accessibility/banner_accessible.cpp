/*
 * Builds the banner's accessible tree: a link whose press emits the banner's clicked signal, with
 * exactly one child, a picture leaf. The picture is registered when the link is built and deleted
 * when the link is destroyed. The picture reports a Graphic role, the banner's accessible name,
 * and the pixmap's size placed at the banner's screen position.
 */
#include "window/accessibility/banner_accessible.h"

#include "window/accessibility/leaf_accessible.h"
#include "window/widgets/banner.h"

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
        // The picture is also invisible once the banner is gone, so a stale picture is never
        // reported as shown.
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
        // The area is the pixmap's size, not the widget's, at the banner's top-left in screen
        // coordinates. For example, a banner at (100,50) with a 320x80 pixmap gives (100,50) sized
        // 320x80.
        return {banner()->mapToGlobal(QPoint(0, 0)), banner()->pixmap().size()};
    }

private:
    const Banner* banner() const { return static_cast<const Banner*>(owner()); }
};

}  // namespace

BannerAccessible::BannerAccessible(Banner* banner)
    : ClickableAccessible(banner, [banner] { emit banner->clicked(); }),
      picture_(QAccessible::registerAccessibleInterface(new PictureAccessible(banner)))
{
}

BannerAccessible::~BannerAccessible()
{
    // Registered interfaces belong to QAccessible's cache, so the picture is deleted through its
    // Id rather than with delete.
    QAccessible::deleteAccessibleInterface(picture_);
}

QAccessibleInterface* BannerAccessible::child(int index) const
{
    return index == 0 ? QAccessible::accessibleInterface(picture_) : nullptr;
}

int BannerAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    // A null child never matches, even when the picture lookup itself yields nullptr.
    return child != nullptr && child == this->child(0) ? 0 : -1;
}

}  // namespace druvenke
