/*
 * Turns photo files into preview pictures, and makes them on one thread of their own. makePreview
 * decodes a file through previewPhotoFile and turns any std::exception into error text. A key goes
 * from a request into waiting_ or whenIdle_, then into making_ while make_ runs, then into
 * delivering_ until the queued call on the worker's thread emits made(). Every move between these
 * fields happens under mutex_, so underWay() always sees where a key is.
 */
#include "window/browsing/preview_worker.h"

#include <cstring>
#include <exception>

#include "conversion/messages/error_texts.h"
#include "conversion/photos/photo_preview.h"

namespace druvenke {
namespace {

QImage imageOf(const RgbPicture& picture)
{
    // Format_RGB888 takes 3 bytes a pixel, and QImage rounds each row up to 4 bytes: a picture 5
    // pixels wide has 15 bytes of pixels in a 16-byte scanline.
    QImage image(picture.width, picture.height, QImage::Format_RGB888);
    // QImage pads its rows to 4 bytes; the picture's rows lie end to end.
    for (int y = 0; y < picture.height; ++y)
        std::memcpy(image.scanLine(y), picture.row(y), picture.stride());
    return image;
}

}  // namespace

PreviewResult makePreview(const PreviewKey& key)
{
    PreviewResult result;
    try {
        const PhotoPreview preview = previewPhotoFile(key.path.toStdString(), key.box);
        result.picture = imageOf(preview.picture);
        result.photoSize = QSize(preview.width, preview.height);
    } catch (const std::exception& failure) {
        // Clears a picture that was already assigned when a later step threw, so the result
        // carries the error alone.
        result.picture = QImage();
        result.error = QString::fromStdString(failureText(failure));
    }
    return result;
}

// thread_ is declared last, so the thread starts only after mutex_, make_ and stopping_ exist.
PreviewWorker::PreviewWorker(Maker make) : make_(std::move(make)), thread_([this] { work(); })
{
}

PreviewWorker::~PreviewWorker()
{
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        // Set under the lock so that work() cannot check the predicate and then miss the
        // notification.
        stopping_ = true;
    }
    wake_.notify_one();
    // Waits for a make_ already running. stopping_ is checked before any work is taken, so waiting
    // keys are dropped.
    thread_.join();
}

void PreviewWorker::request(const PreviewKey& key)
{
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        whenIdle_.clear();
        // If A is being made and B waits, a request for A drops B, and A's made() answers it.
        if (underWay(key))
            waiting_.reset();
        else
            waiting_ = key;
    }
    wake_.notify_one();
}

void PreviewWorker::requestWhenIdle(QList<PreviewKey> keys)
{
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        whenIdle_.clear();
        for (const PreviewKey& key : keys) {
            if (!underWay(key))
                whenIdle_ << key;
        }
    }
    wake_.notify_one();
}

void PreviewWorker::dropIdleWork()
{
    const std::lock_guard<std::mutex> lock(mutex_);
    whenIdle_.clear();
}

bool PreviewWorker::underWay(const PreviewKey& key) const
{
    // Only called with mutex_ held.
    return (making_ && *making_ == key) || delivering_.contains(key);
}

bool PreviewWorker::idle() const
{
    const std::lock_guard<std::mutex> lock(mutex_);
    return !waiting_ && !making_ && whenIdle_.isEmpty() && delivering_.isEmpty();
}

void PreviewWorker::work()
{
    for (;;) {
        PreviewKey key;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || waiting_ || !whenIdle_.isEmpty(); });
            if (stopping_)
                return;
            // A request always goes before idle work, which is taken from the front in the order
            // it was given.
            if (waiting_) {
                key = std::move(*waiting_);
                waiting_.reset();
            } else {
                key = whenIdle_.takeFirst();
            }
            // Set before the lock is released, so underWay() sees the key while make_ runs
            // unlocked.
            making_ = key;
        }
        PreviewResult result = make_(key);
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            making_.reset();
            // Done in the same locked step that clears making_, so there is no moment when a
            // repeated request would queue the key again.
            delivering_ << key;
        }
        // Handed to the worker's own thread; dropped unread if the worker is gone by then.
        QMetaObject::invokeMethod(
            this,
            [this, key, result = std::move(result)] {
                {
                    const std::lock_guard<std::mutex> lock(mutex_);
                    delivering_.removeOne(key);
                }
                emit made(key, result);
            },
            Qt::QueuedConnection);
    }
}

}  // namespace druvenke
