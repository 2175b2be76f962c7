#include "window/desktop_url.h"

namespace druvenke {

QUrl desktopUrl(const QString& target)
{
    const QUrl url(target, QUrl::StrictMode);
    if (url.isValid() && !url.scheme().isEmpty())
        return url;
    return QUrl(QStringLiteral("https://") + target, QUrl::StrictMode);
}

}  // namespace druvenke
