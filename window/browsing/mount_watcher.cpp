/*
 * Watches the process's mount table and emits changed() only when its text differs from the last
 * read. The kernel reports a change of mounts as an exceptional condition on the mountinfo file,
 * which the notifier passes on to check.
 */
#include "window/browsing/mount_watcher.h"

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>

namespace druvenke {

MountWatcher::MountWatcher(QObject* parent) : QObject(parent)
{
    fd_ = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
    if (fd_ < 0)
        return;  // no mount table to watch: the tree then follows mounts only on a refresh
    table_ = readTable();
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Exception, this);
    connect(notifier_, &QSocketNotifier::activated, this, &MountWatcher::check);
}

MountWatcher::~MountWatcher()
{
    delete notifier_;
    if (fd_ >= 0)
        ::close(fd_);
}

QByteArray MountWatcher::readTable()
{
    QByteArray table;
    char buffer[8192];
    ssize_t got;
    off_t offset = 0;
    // pread starts each read at the given offset, so every check reads the table from its start
    // without seeking; an error ends the loop with what was read so far.
    while ((got = ::pread(fd_, buffer, sizeof buffer, offset)) > 0) {
        table.append(buffer, static_cast<qsizetype>(got));
        offset += got;
    }
    return table;
}

void MountWatcher::check()
{
    QByteArray table = readTable();
    if (table == table_)
        return;
    table_ = std::move(table);
    emit changed();
}

}  // namespace druvenke
