// Makes the file list's previews on a thread of its own, one at a time, so the window never
// waits for a photo to be decoded. Only the latest request matters (the row the pointer rests
// on now): a request made while another is being made replaces any that is still waiting,
// and a request for the photo being made (or made and on its way) drops the waiting one and
// waits for that, so no photo is decoded twice in a row. Previews that may be wanted soon
// are made only while no request waits. Results come back on the thread that made the
// worker, through made(); each request is answered by one made() of its key, unless another
// request replaced it first.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QSize>
#include <QString>

namespace druvenke {

// One photo file as it was when its preview was asked for, and the box it is fitted into.
// A file changed since has another size or time, so its preview is made anew.
struct PreviewKey {
    QByteArray path;  // as the file system spells it
    qint64 bytes = 0;
    qint64 modified = 0;  // nanoseconds since the epoch
    int box = 0;          // device pixels

    bool operator==(const PreviewKey& other) const
    {
        return path == other.path && bytes == other.bytes && modified == other.modified &&
               box == other.box;
    }
};

inline size_t qHash(const PreviewKey& key, size_t seed = 0)
{
    return qHashMulti(seed, key.path, key.bytes, key.modified, key.box);
}

// A made preview: the picture and the photo's own size, or the error text instead.
struct PreviewResult {
    QImage picture;
    QSize photoSize;
    QString error;
};

// The preview of key's file, made by the conversion's own decoders; never throws.
PreviewResult makePreview(const PreviewKey& key);

class PreviewWorker : public QObject {
    Q_OBJECT
public:
    using Maker = std::function<PreviewResult(const PreviewKey&)>;

    // make runs on the worker's thread and must not throw; tests give one they can hold.
    explicit PreviewWorker(Maker make = makePreview);
    // Waits for the preview being made (one photo's decoding) and drops any still waiting.
    ~PreviewWorker() override;

    // Makes key's preview next; drops the previews asked for when idle.
    void request(const PreviewKey& key);
    // Makes these previews, in order, while no request waits; replaces those asked for so
    // before, and is dropped by a request or by dropIdleWork().
    void requestWhenIdle(QList<PreviewKey> keys);
    void dropIdleWork();
    // Whether nothing is waiting, being made or on its way.
    bool idle() const;

signals:
    void made(const druvenke::PreviewKey& key, const druvenke::PreviewResult& result);

private:
    void work();
    // Being made or on its way: a request for it is answered by that result.
    bool underWay(const PreviewKey& key) const;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    const Maker make_;
    std::optional<PreviewKey> waiting_;
    QList<PreviewKey> whenIdle_;
    std::optional<PreviewKey> making_;
    QList<PreviewKey> delivering_;  // made, not yet handed to the window's thread

    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace druvenke
