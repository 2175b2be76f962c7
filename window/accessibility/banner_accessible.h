// How assistive technology sees the banner: an image link named by the banner's accessible
// name (what its picture shows), holding the picture as an image of the same name.
#pragma once

#include <QAccessible>

#include "window/accessibility/clickable_accessible.h"

namespace druvenke {

class Banner;

class BannerAccessible : public ClickableAccessible {
public:
    explicit BannerAccessible(Banner* banner);
    ~BannerAccessible() override;

    int childCount() const override { return 1; }
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;

private:
    QAccessible::Id picture_;
};

}  // namespace druvenke
