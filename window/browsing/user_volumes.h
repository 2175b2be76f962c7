// The mounted volumes a user browses to: disks, memory sticks, network shares; not the
// kernel's pseudo file systems, the system's own partitions or single-file bind mounts.
#pragma once

#include <QList>
#include <QString>

namespace druvenke {

struct UserVolume {
    QString rootPath;  // the mount point, "/" kept as it is
    QString name;      // the label, else the mount point's last component
};

// Whether a file system mounted at mountPoint from device, of type fsType, is one to show.
// "/" is not: the tree shows it on its own.
bool isUserVolume(const QString& mountPoint, const QString& fsType, const QString& device);

// The mounted volumes to show, ordered by mount point.
QList<UserVolume> userVolumes();

}  // namespace druvenke
