#include "conversion/run/batch_run.h"

#include <cerrno>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>
#include <sys/stat.h>

#include "conversion/messages/error_texts.h"
#include "conversion/base/decoding_budget.h"
#include "conversion/run/earlier_results.h"
#include "conversion/files/file_io.h"
#include "conversion/bmp/bitmap_to_jpeg.h"
#include "conversion/files/hidden_temporary.h"
#include "conversion/jpeg/jpeg_writer.h"
#include "conversion/files/output_folder_lock.h"
#include "conversion/files/path_forms.h"
#include "conversion/files/pending_file.h"
#include "conversion/run/photo_pipeline.h"
#include "conversion/run/read_ahead.h"
#include "conversion/scaling/resize_to_box.h"
#include "conversion/files/same_folder.h"

namespace druvenke {
namespace {

bool isDirectory(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A bitmap's bytes are pixels as they are: a third of a JPEG byte's work, about.
constexpr std::size_t kBitmapBytesPerCost = 3;

// The pre-conversion settings as the host gave them when the photo was queued: the photo
// is converted on a worker thread, which never calls the host.
class SettingsCopy : public PreConversionSettings {
public:
    explicit SettingsCopy(const PreConversionSettings& host)
        : sKompres_(host.sKompres()), cBit_(host.cBit()) {}
    int sKompres() const override { return sKompres_; }
    int cBit() const override { return cBit_; }

private:
    int sKompres_;
    int cBit_;
};

// Everything one photo's conversion needs, read from the host on the run's own thread.
struct PhotoTask {
    int n;
    std::string name;
    std::string source;
    bool bitmap;
    std::optional<SettingsCopy> settings;  // for a bitmap
    int boxWidth;
    int boxHeight;
    std::optional<ByteBuffer> keptSource;  // the source's bytes when they were read ahead
    bool readsEarlierResult = false;       // the source may be a result written before it
    std::size_t cost = 0;                  // the source's size, as an estimate of the work
};

// Whether source, links resolved, is (or, missing now, may become) a result that this run
// writes before result n. On one thread such a source is read after that result is written;
// on several it must be too, or the bytes would differ.
bool mayBeEarlierResult(const std::string& source, const std::string& output, int n)
{
    char* real = ::realpath(source.c_str(), nullptr);
    if (real == nullptr)
        return errno == ENOENT;
    const std::string resolved(real);
    std::free(real);
    const std::size_t slash = resolved.rfind('/');
    const std::string name = resolved.substr(slash + 1);
    const std::size_t digits = name.find_first_not_of("0123456789");
    if (digits == 0 || digits > 9 || name.compare(digits, std::string::npos, ".jpg") != 0 ||
        name[0] == '0' || std::atoi(name.c_str()) >= n)
        return false;
    return isSameFolder(resolved.substr(0, slash + 1), output);
}

std::size_t costOf(const PhotoTask& task)
{
    std::size_t bytes = 0;
    struct stat st {};
    if (task.keptSource)
        bytes = task.keptSource->size();
    else if (::stat(task.source.c_str(), &st) == 0 && S_ISREG(st.st_mode))
        bytes = static_cast<std::size_t>(st.st_size);
    return task.bitmap ? bytes / kBitmapBytesPerCost : bytes;
}

PhotoTask photoTask(const ConversionHost& host, int row, int n, const std::string& output,
                    ReadAhead& readAhead)
{
    const std::string name = host.itemName(row);
    // Sources come from the folder the list shows: after a run that is the output folder,
    // and the user's selection there means those files.
    PhotoTask task{n, name, joinPath(host.listFolder(), name), isBitmapName(name),
                   std::nullopt, 0, 0, readAhead.takeSource(row)};
    if (task.bitmap)
        task.settings.emplace(host);
    task.readsEarlierResult = !task.keptSource && mayBeEarlierResult(task.source, output, n);
    task.boxWidth = host.W();
    task.boxHeight = host.H();
    task.cost = costOf(task);
    return task;
}

// Runs step, turning what it throws into a PhotoFailure that names the photo.
template <typename Step>
void asPhoto(const PhotoTask& task, const Step& step)
{
    try {
        step();
    } catch (const std::exception& failure) {
        throw PhotoFailure(task.n, task.name, failureText(failure));
    }
}

// What converting the photo whose bytes these are will hold at most.
std::size_t photoMemory(const PhotoTask& task, const ByteBuffer& bytes)
{
    const std::size_t canvas = static_cast<std::size_t>(task.boxWidth) * task.boxHeight * 3;
    return task.bitmap ? preConversionMemory(bytes) + canvas
                       : resizeMemory(bytes.data(), bytes.size(), task.boxWidth, task.boxHeight);
}

// The photo's bytes, once the process's decoding budget holds what converting them will take,
// so that photos converted side by side never hold more than the budget together. Read into
// workspace.source unless they were read ahead.
ByteBuffer& readWithinBudget(PhotoTask& task, PhotoWorkspace& workspace,
                             BudgetReservation& reservation)
{
    if (task.keptSource) {
        workspace.holdBudget(reservation, photoMemory(task, *task.keptSource));
        return *task.keptSource;
    }
    std::size_t wanted = fileSizeOf(task.source);
    for (;;) {
        workspace.holdBudget(reservation, wanted);
        readWholeFile(task.source, workspace.source);
        const std::size_t needed = photoMemory(task, workspace.source);
        if (reservation.tryGrow(needed))
            return workspace.source;
        // Waiting while holding part would let two photos wait for each other: let go of it
        // all, wait for the whole, and read the photo again.
        workspace.source.release();
        wanted = needed;
    }
}

// The intermediate JPEG stays in memory: a file of it beside the photo could clash with a
// user's file, fill a disk or outlive a killed run, and it would be written and read again.
void convertBitmap(const PhotoTask& task, ByteBuffer& bitmap, PhotoWorkspace& workspace,
                   std::vector<std::string>* warnings)
{
    BitmapToJpeg(bitmap, *task.settings, workspace, warnings);
    const EncodedJpeg& intermediate = workspace.intermediate;
    resizeJpegToJpeg(intermediate.data(), intermediate.size(), task.boxWidth, task.boxHeight,
                     workspace.canvas, workspace.result);
}

// One photo's conversion up to its encoded result in workspace.result, on whichever thread
// runs it; it touches no host and nothing of another photo. Returns the warnings about the
// photo: a colour profile ignored, its data damaged or cut short. Throws PhotoFailure, which
// names the photo, with the text of whatever failed.
std::vector<std::string> convertPhoto(PhotoTask& task, PhotoWorkspace& workspace)
{
    // Also after a failure: an idle worker must not keep a huge photo's buffers.
    struct Trim {
        PhotoWorkspace& workspace;
        ~Trim() { workspace.releaseLargeBuffers(); }
    } trim{workspace};
    std::vector<std::string> warnings;
    asPhoto(task, [&] {
        BudgetReservation reservation;
        ByteBuffer& photo = readWithinBudget(task, workspace, reservation);
        if (task.bitmap)
            convertBitmap(task, photo, workspace, &warnings);
        else
            resizeJpegToJpeg(photo.data(), photo.size(), task.boxWidth, task.boxHeight,
                             workspace.canvas, workspace.result, &warnings,
                             &workspace.coefficients);
    });
    return warnings;
}

// A selected row: converted and written to disk on a worker (so the wait for the disk is
// spread over the workers too), then named result n, reported and shown on the gauge in list
// order. A damaged photo's name is added to damaged, in list order too.
class PhotoStep final : public PipelineStep {
public:
    PhotoStep(PhotoTask task, const std::string& destination, int gaugePosition,
              ConversionHost& host, ReadAhead& readAhead, std::vector<std::string>& damaged)
        : task_(std::move(task)), destination_(destination), gaugePosition_(gaugePosition),
          host_(host), readAhead_(readAhead), damaged_(damaged) {}

    bool readsEarlierFinishes() const override { return task_.readsEarlierResult; }
    std::size_t cost() const override { return task_.cost; }
    void work(PhotoWorkspace& workspace) override
    {
        warnings_ = convertPhoto(task_, workspace);
        asPhoto(task_, [&] {
            written_ = std::make_unique<PendingFile>(destination_);
            written_->write(workspace.result.data(), workspace.result.size());
        });
    }
    void finish() override
    {
        readAhead_.beforeResult(task_.n);
        asPhoto(task_, [this] { written_->replaceDestination(); });
        bool damaged = false;
        for (const std::string& warning : warnings_) {
            host_.photoWarning(task_.n, task_.name, warning);
            damaged = damaged || !isColourProfileWarning(warning);
        }
        if (damaged)
            damaged_.push_back(task_.name);
        host_.setGaugePosition(gaugePosition_);
    }

private:
    PhotoTask task_;
    std::string destination_;
    int gaugePosition_;
    ConversionHost& host_;
    ReadAhead& readAhead_;
    std::vector<std::string>& damaged_;
    std::unique_ptr<PendingFile> written_;
    std::vector<std::string> warnings_;
};

// An unselected row: the gauge moves on once the rows before it are done.
class GaugeStep final : public PipelineStep {
public:
    GaugeStep(int gaugePosition, ConversionHost& host)
        : gaugePosition_(gaugePosition), host_(host) {}
    bool hasWork() const override { return false; }
    void work(PhotoWorkspace&) override {}
    void finish() override { host_.setGaugePosition(gaugePosition_); }

private:
    int gaugePosition_;
    ConversionHost& host_;
};

void complete(ConversionHost& host, const std::string& output, RunCompletion& completion)
{
    host.detachTreeNotification();
    host.repaintTree();
    completion.converted = host.selectedCount();
    host.showCompletion(completion);
    host.openFolder(output);
    try {
        host.ShowFolder(output);
    } catch (...) {
        // A tree left detached would never move the list again.
        host.attachTreeNotification();
        throw;
    }
    host.attachTreeNotification();
}

}  // namespace

void btTestClick(const ConversionHost& host)
{
    const std::string photoFolder = host.lDir();
    if (isBlankFolder(photoFolder))
        return;
    const std::string output = outputFolder(photoFolder);
    if (!isDirectory(output) && ::mkdir(output.c_str(), 0777) != 0)
        throw FolderFailure(output, errno == EEXIST ? folderNameTakenText(output)
                                                    : ioErrorText(errno));
}

void btKonvertClick(ConversionHost& host, int jobs)
{
    const timespec start = runStartTime();
    const std::string photoFolder = host.lDir();
    // Paths built from a blank folder would land relative to the working directory.
    if (isBlankFolder(photoFolder))
        throw ConversionError(text::kChooseFolder);

    const int count = host.itemCount();
    host.setGaugePosition(0);
    host.setGaugeMaximum(count);
    btTestClick(host);
    refuseOutputFolderInPlaceOfPhotos(photoFolder);

    const std::string output = outputFolder(photoFolder);
    OutputFolderLock lock(output);
    removeStaleTemporaries(output);
    ReadAhead readAhead(host, output);
    RunCompletion completion;
    // Declared last, so that on a failure it stops, and waits for, the work on later photos
    // while everything they refer to is still there.
    PhotoPipeline pipeline(workersForJobs(jobs));
    int n = 0;
    for (int i = 0; i < count; ++i) {
        if (host.itemSelected(i)) {
            ++n;
            pipeline.push(std::make_unique<PhotoStep>(photoTask(host, i, n, output, readAhead),
                                                      output + resultName(n), i + 1, host,
                                                      readAhead, completion.damaged));
        } else {
            pipeline.push(std::make_unique<GaugeStep>(i + 1, host));
        }
    }
    pipeline.finishAll();
    completion.earlier = trashEarlierResults(output, n, start);
    // Before the user is told: after the message, a power cut must lose nothing.
    lock.sync();
    complete(host, output, completion);
}

}  // namespace druvenke
