// The addresses the window opens through the desktop (link labels, the banner) are written
// as the desktop shell took them: a full address, or a bare host name such as
// "www.tarvoleni.al", which a browser must still open as a web address.
#pragma once

#include <QString>
#include <QUrl>

namespace druvenke {

// The target itself when it names a scheme (https:, mailto:, ...), else https://target.
QUrl desktopUrl(const QString& target);

}  // namespace druvenke
