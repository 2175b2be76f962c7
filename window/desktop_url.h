// The addresses the window opens through the desktop (link labels, the banner) are written
// as the desktop shell took them: a full address, or a bare host name such as
// "www.tarvoleni.al", which a browser must still open as a web address.
#pragma once

#include <string>

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace druvenke {

// The target itself when it names a scheme (https:, mailto:, ...), else https://target.
QUrl desktopUrl(const QString& target);

// The file: address of a folder, built from the path's bytes ("caf\xe9" gives "caf%E9"), so
// that a name that is no valid text still names that folder and no other.
QUrl localFolderUrl(const QByteArray& path);

// "Cannot open address "https://druvenke.org"", when the desktop could not open a web
// address for the user: the same form as a folder's.
std::string cannotOpenAddressText(const QUrl& address);

}  // namespace druvenke
