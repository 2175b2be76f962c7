/*
 * Keeps QSizeGrip's resizing behaviour but paints nothing, through an empty paintEvent.
 */
#include "window/widgets/size_grip_strip.h"

namespace druvenke {

SizeGripStrip::SizeGripStrip(QWidget* parent) : QSizeGrip(parent)
{
    setObjectName(QStringLiteral("sizeGrip"));
    setCursor(Qt::SizeFDiagCursor);
}

void SizeGripStrip::paintEvent(QPaintEvent*)
{
}

}  // namespace druvenke
