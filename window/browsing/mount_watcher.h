// Tells when a file system is mounted or unmounted. The kernel marks the mount table with
// POLLPRI when it changes; a QSocketNotifier on it costs nothing while nothing happens.
#pragma once

#include <QByteArray>
#include <QObject>

class QSocketNotifier;

namespace druvenke {

class MountWatcher : public QObject {
    Q_OBJECT
public:
    explicit MountWatcher(QObject* parent = nullptr);
    ~MountWatcher() override;

signals:
    // The mount table differs from what it was at the previous signal (or at construction).
    void changed();

private:
    void check();
    QByteArray readTable();

    int fd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    QByteArray table_;
};

}  // namespace druvenke
