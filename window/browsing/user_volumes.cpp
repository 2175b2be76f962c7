/*
 * Picks the mounted volumes a user browses to from QStorageInfo's list of mounted file systems.
 * isUserVolume rejects "/", mount points under system places and squashfs. Otherwise it accepts a
 * file system that comes from a /dev/ device or is of a network type. userVolumes also drops
 * invalid entries, mount points that are not folders, and repeats of a mount point. It then names
 * each volume by its label or its folder, and sorts the volumes by path.
 */
#include "window/browsing/user_volumes.h"

#include <algorithm>

#include <QFileInfo>
#include <QStorageInfo>

namespace druvenke {
namespace {

bool isUnder(const QString& path, const QString& folder)
{
    // Whole components only: "/runner" is not under "/run", but "/run/user" is.
    return path == folder || path.startsWith(folder + QLatin1Char('/'));
}

bool isSystemPlace(const QString& mountPoint)
{
    // Checked first, because "/run" in the list below would otherwise hide removable media mounted
    // under "/run/media".
    if (isUnder(mountPoint, QStringLiteral("/run/media")))
        return false;
    static const char* const kSystem[] = {"/boot", "/efi",  "/proc",          "/sys",      "/dev",
                                          "/run",  "/snap", "/var/lib/snapd", "/var/snap", "/tmp"};
    return std::any_of(std::begin(kSystem), std::end(kSystem), [&mountPoint](const char* place) {
        // "/sys/fs/cgroup" matches "/sys", so whole trees are excluded.
        return isUnder(mountPoint, QLatin1String(place));
    });
}

bool isNetworkType(const QString& fsType)
{
    static const char* const kNetwork[] = {"nfs",        "nfs4", "cifs", "smb3", "smbfs",
                                           "fuse.sshfs", "9p",   "afs",  "ceph", "glusterfs"};
    // Exact matches only, which is why "nfs4" is listed beside "nfs".
    return std::any_of(std::begin(kNetwork), std::end(kNetwork),
                       [&fsType](const char* type) { return fsType == QLatin1String(type); });
}

}  // namespace

bool isUserVolume(const QString& mountPoint, const QString& fsType, const QString& device)
{
    if (mountPoint == QLatin1String("/") || isSystemPlace(mountPoint))
        return false;
    // Snaps and live images are read-only pieces of the system, though they sit on devices.
    if (fsType == QLatin1String("squashfs"))
        return false;
    // A tmpfs at "/mnt/x" whose device is "tmpfs" matches neither test, so it is left out.
    return device.startsWith(QLatin1String("/dev/")) || isNetworkType(fsType);
}

QList<UserVolume> userVolumes()
{
    QList<UserVolume> volumes;
    for (const QStorageInfo& storage : QStorageInfo::mountedVolumes()) {
        const QString root = storage.rootPath();
        if (!storage.isValid() || !isUserVolume(root, QString::fromLatin1(storage.fileSystemType()),
                                                QFile::decodeName(storage.device())))
            continue;
        // Containers bind single files (/etc/hosts); only folders are volumes to browse.
        if (!QFileInfo(root).isDir())
            continue;
        // The first entry listed for a mount point wins; later mounts at the same root are
        // skipped.
        const auto known =
            std::find_if(volumes.begin(), volumes.end(),
                         [&root](const UserVolume& v) { return v.rootPath == root; });
        if (known != volumes.end())
            continue;
        const QString label = storage.name();
        // With no label, "/media/usb" is named "usb".
        volumes.push_back({root, label.isEmpty() ? QFileInfo(root).fileName() : label});
    }
    // QString's operator< compares UTF-16 code units, not locale order.
    std::sort(volumes.begin(), volumes.end(),
              [](const UserVolume& a, const UserVolume& b) { return a.rootPath < b.rootPath; });
    return volumes;
}

}  // namespace druvenke
