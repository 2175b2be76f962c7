// What a drop from a file manager carries, and what the window picks from it.
#pragma once

#include <QByteArray>
#include <QList>

class QMimeData;

namespace druvenke {

// The local files and folders dropped, as the file system's bytes, in the order dropped;
// addresses of other kinds are left out.
QList<QByteArray> droppedPaths(const QMimeData& data);

// The folder to pick and the photos to select there.
struct DropTarget {
    QByteArray folder;
    QList<QByteArray> photos;  // bare names
};

// The first path decides: a folder is picked alone; a file picks its folder, and the files
// dropped from that folder are the photos to select. druvenke PHOTO... decides the same way.
DropTarget dropTarget(const QList<QByteArray>& paths);

}  // namespace druvenke
