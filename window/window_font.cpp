#include "window/window_font.h"

namespace druvenke {

QFont windowFont()
{
    QFont font(QStringLiteral("Tahoma"));
    // Tahoma is rarely installed on Linux; fall back to a sans-serif rather than a serif.
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    return font;
}

QFont windowFontBold()
{
    QFont font = windowFont();
    font.setBold(true);
    return font;
}

}  // namespace druvenke
