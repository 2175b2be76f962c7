#include "window/window_font.h"

#include <QStringList>

namespace druvenke {

QFont windowFont()
{
    QFont font;
    // Tahoma is rarely installed on Linux. Liberation Sans (fonts-liberation) is close to its
    // widths at this size, so the texts fit the places laid out for them; DejaVu Sans, wider,
    // is the last resort before any sans-serif.
    font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans"),
                      QStringLiteral("DejaVu Sans")});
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
