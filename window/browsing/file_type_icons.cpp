/*
 * Keeps one icon per lower-cased extension, taken from the last dot on; all names without a dot
 * share the empty key.
 */
#include "window/browsing/file_type_icons.h"

#include <QFileIconProvider>

namespace druvenke {

QIcon FileTypeIcons::iconFor(const QString& fileName)
{
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot < 0 ? QString() : fileName.mid(dot).toLower();
    const auto known = byExtension_.constFind(extension);
    if (known != byExtension_.constEnd())
        return *known;
    // Matched by extension only: the theme's icon, else its generic one, else the platform's plain
    // file icon.
    const QMimeType type = mimeTypes_.mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
    const QIcon icon = QIcon::fromTheme(
        type.iconName(), QIcon::fromTheme(type.genericIconName(),
                                          QFileIconProvider().icon(QFileIconProvider::File)));
    byExtension_.insert(extension, icon);
    return icon;
}

}  // namespace druvenke
