#include "window/program_icon.h"

#include <QString>

// Resources of a static library are linked only when something refers to them; this does,
// once. Q_INIT_RESOURCE has to be used outside any namespace.
static void initIconResource()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(icons);
        return true;
    }();
    (void)done;
}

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
    initIconResource();
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        icon.addFile(QStringLiteral(":/icons/%1/%2.png").arg(size).arg(QLatin1String(kDesktopId)),
                     QSize(size, size));
    }
    return icon;
}

}  // namespace druvenke
