/*
 * Throws a ConversionError carrying an I/O error text unless the path names an existing directory
 * that this process may search.
 */
#include "window/browsing/enterable_folder.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include "conversion/messages/error_texts.h"

namespace druvenke {

void requireEnterableFolder(const QByteArray& folder)
{
    struct stat st {};
    if (::stat(folder.constData(), &st) != 0)
        throw ConversionError(ioErrorText(errno));
    if (!S_ISDIR(st.st_mode))
        throw ConversionError(ioErrorText(ENOTDIR));
    if (::access(folder.constData(), X_OK) != 0)
        throw ConversionError(ioErrorText(errno));
}

}  // namespace druvenke
