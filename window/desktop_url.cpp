#include "window/desktop_url.h"

namespace druvenke {

QUrl desktopUrl(const QString& target)
{
    const QUrl url(target, QUrl::StrictMode);
    if (url.isValid() && !url.scheme().isEmpty())
        return url;
    return QUrl(QStringLiteral("https://") + target, QUrl::StrictMode);
}

QUrl localFolderUrl(const QByteArray& path)
{
    // QUrl keeps a percent-encoded byte that is no UTF-8 as it is; decoded text would turn
    // it into a replacement character.
    return QUrl(QStringLiteral("file://") + QString::fromLatin1(path.toPercentEncoding("/")),
                QUrl::StrictMode);
}

std::string cannotOpenAddressText(const QUrl& address)
{
    return "Cannot open address \"" + address.toDisplayString().toStdString() + "\"";
}

}  // namespace druvenke
