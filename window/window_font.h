// The font every control uses unless it says otherwise: Tahoma with an 11-pixel character
// height, or the closest sans-serif the machine has.
#pragma once

#include <QFont>

namespace druvenke {

QFont windowFont();
// The same family and size, bold (the link labels and the count pane).
QFont windowFontBold();

}  // namespace druvenke
