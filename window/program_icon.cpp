/*
 * Gives the window the desktop theme's icon under the program's desktop id when the theme has one;
 * otherwise it builds an icon from compiled-in PNGs, one per rendered size.
 */
#include "window/program_icon.h"

#include <QString>

#include "window/window_resources.h"

namespace druvenke {

QIcon programIcon()
{
    const QString name = QString::fromLatin1(kDesktopId);
    if (QIcon::hasThemeIcon(name))
        return QIcon::fromTheme(name);
    return bundledProgramIcon();
}

QIcon bundledProgramIcon()
{
    initWindowResources();
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        icon.addFile(QStringLiteral(":/icons/%1/%2.png").arg(size).arg(QLatin1String(kDesktopId)),
                     QSize(size, size));
    }
    return icon;
}

}  // namespace druvenke
