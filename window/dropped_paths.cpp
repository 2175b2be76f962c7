/*
 * Reads dropped file addresses as path bytes and chooses the folder and photos to show. The first
 * path decides: a folder is taken alone, and a file brings its parent, with the names of the
 * dropped files that share that parent.
 */
#include "window/dropped_paths.h"

#include <sys/stat.h>

#include <QMimeData>
#include <QUrl>

namespace druvenke {
namespace {

QByteArray parentOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    // "/a/b.jpg" gives "/a"; "/b.jpg" (slash at 0) and a name without any slash both give "/".
    return slash <= 0 ? QByteArray("/") : path.left(slash);
}

bool isFolder(const QByteArray& path)
{
    struct stat st {};
    // stat follows links, so a link to a folder counts as a folder.
    return ::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

QList<QByteArray> droppedPaths(const QMimeData& data)
{
    QList<QByteArray> paths;
    for (const QUrl& url : data.urls()) {
        // Decoded from the address's own bytes: text would turn a name that is no UTF-8 into
        // replacement characters.
        if (url.isLocalFile())
            paths.append(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
    }
    return paths;
}

DropTarget dropTarget(const QList<QByteArray>& paths)
{
    if (paths.isEmpty())
        return {};
    const QByteArray& first = paths.front();
    // Any other paths are ignored when the first is a folder.
    if (isFolder(first))
        return {first, {}};
    DropTarget target{parentOf(first), {}};
    for (const QByteArray& path : paths) {
        // Files from other folders are dropped; only the part after the last "/" is kept.
        if (parentOf(path) == target.folder)
            target.photos.append(path.mid(path.lastIndexOf('/') + 1));
    }
    return target;
}

}  // namespace druvenke
