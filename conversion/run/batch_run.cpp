#include "conversion/run/batch_run.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <exception>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "conversion/base/run_heap.h"
#include "conversion/files/file_io.h"
#include "conversion/files/hidden_temporary.h"
#include "conversion/files/output_folder_lock.h"
#include "conversion/files/path_forms.h"
#include "conversion/files/pending_file.h"
#include "conversion/files/same_folder.h"
#include "conversion/messages/error_texts.h"
#include "conversion/photos/photo_conversion.h"
#include "conversion/photos/photo_formats.h"
#include "conversion/photos/photo_listing.h"
#include "conversion/run/earlier_results.h"
#include "conversion/run/photo_pipeline.h"

namespace druvenke {
namespace {

// Everything one photo's conversion needs, taken on the run's own thread: the photo is
// converted on a worker thread, which never touches the request or the observer.
struct PhotoTask {
    int n;
    std::string name;
    std::string source;
    const PhotoFormat* format;
    BoxSize box;
    int intermediateQuality;
    bool readsEarlierResult = false;  // the source may be a result written before it
    std::size_t cost = 0;             // the source's size, as an estimate of the work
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
    const int number = resultNumber(resolved.substr(slash + 1));
    return number > 0 && number < n && isSameFolder(resolved.substr(0, slash + 1), output);
}

std::size_t costOf(const PhotoTask& task)
{
    std::size_t bytes = 0;
    struct stat st {};
    if (::stat(task.source.c_str(), &st) == 0 && S_ISREG(st.st_mode))
        bytes = static_cast<std::size_t>(st.st_size);
    return task.format->workOf(bytes);
}

PhotoTask photoTask(const RunRequest& request, int index, const std::string& output)
{
    const int n = index + 1;
    const std::string& name = request.photos[static_cast<std::size_t>(index)];
    PhotoTask task{n,
                   name,
                   joinPath(request.sourceFolder, name),
                   &photoFormatFor(name),
                   request.box,
                   request.intermediateQuality};
    task.readsEarlierResult = mayBeEarlierResult(task.source, output, n);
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

// The photo's bytes, opened, once the process's decoding budget holds what converting them
// will take, so that photos converted side by side never hold more than the budget together.
// Read into workspace.source.
std::unique_ptr<OpenedPhoto> openWithinBudget(PhotoTask& task, PhotoWorkspace& workspace,
                                              BudgetReservation& reservation)
{
    // The name's format for a first estimate; the bytes may be of another, which takes more.
    std::size_t wanted = task.format->openingBytes(fileSizeOf(task.source));
    for (;;) {
        workspace.holdBudget(reservation, wanted);
        const SourceFile file(task.source);
        const PhotoFormat& format = formatOfFile(task.name, file, workspace.source);
        const std::size_t opening = format.openingBytes(file.size());
        std::size_t needed = opening;
        if (reservation.tryGrow(opening)) {
            auto photo = format.openFile(file, workspace.source);
            needed = conversionMemory(*photo, task.box);
            if (reservation.tryGrow(needed))
                return photo;
        }
        // Waiting while holding part would let two photos wait for each other: let go of it
        // all, wait for the whole, and read the photo again.
        workspace.source.release();
        wanted = std::max(needed, opening);
    }
}

// One photo's conversion up to its encoded result in workspace.result, on whichever thread
// runs it; it touches nothing of another photo. Returns the warnings about the photo: a
// colour profile ignored, its data damaged or cut short, each once with how often it was said.
// Throws PhotoFailure, which names the photo, with the text of whatever failed.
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
        std::unique_ptr<OpenedPhoto> photo = openWithinBudget(task, workspace, reservation);
        convertOnto(*photo, task.intermediateQuality, task.box, workspace.canvas, workspace.reader,
                    &warnings);
        encodeJpeg(rowsOf(workspace.canvas), kResultQuality, workspace.result);
    });
    return countedWarnings(warnings);
}

// What the photos finished so far add up to, on the run's own thread.
struct RunTally {
    RunCompletion completion;
    bool keepGoing = false;
    int nextResult = 1;
};

// A photo: converted and written to disk on a worker (so the wait for the disk is spread over
// the workers too), then named as the next result and reported in photo order. A damaged
// photo's name is added to the tally, in photo order too; in a run that keeps going so is a
// failed one's.
class PhotoStep final : public PipelineStep {
public:
    PhotoStep(PhotoTask task, const OutputFolderLock& folder, RunObserver& observer,
              RunTally& tally)
        : task_(std::move(task)), folder_(folder), observer_(observer), tally_(tally)
    {
    }

    bool readsEarlierFinishes() const override { return task_.readsEarlierResult; }
    std::size_t cost() const override { return task_.cost; }
    void work(PhotoWorkspace& workspace) override
    {
        try {
            warnings_ = convertPhoto(task_, workspace);
            asPhoto(task_, [&] {
                written_ = std::make_unique<PendingFile>(
                    folder_.fd(), resultPath(folder_.path(), resultName(task_.n)));
                written_->write(workspace.result.data(), workspace.result.size());
            });
        } catch (const PhotoFailure&) {
            if (!tally_.keepGoing)
                throw;
            failure_ = std::current_exception();
        }
    }
    void finish() override
    {
        if (failure_)
            return reportFailure();
        const int number = tally_.nextResult;
        folder_.requireUnchanged();
        try {
            asPhoto(task_, [&] {
                written_->replaceDestination(resultPath(folder_.path(), resultName(number)));
            });
        } catch (const PhotoFailure&) {
            if (!tally_.keepGoing)
                throw;
            failure_ = std::current_exception();
            return reportFailure();
        }
        ++tally_.nextResult;
        bool damaged = false;
        for (const std::string& warning : warnings_) {
            observer_.photoWarning(task_.n, task_.name, warning);
            damaged = damaged || !isColourProfileWarning(warning);
        }
        if (damaged)
            tally_.completion.damaged.push_back(task_.name);
        observer_.photoFinished(task_.n, task_.name);
    }

private:
    void reportFailure()
    {
        tally_.completion.failed.push_back(task_.name);
        try {
            std::rethrow_exception(failure_);
        } catch (const std::exception& failure) {
            observer_.photoFailed(failure);
        }
    }

    PhotoTask task_;
    const OutputFolderLock& folder_;
    RunObserver& observer_;
    RunTally& tally_;
    std::unique_ptr<PendingFile> written_;
    std::vector<std::string> warnings_;
    std::exception_ptr failure_;
};

// Makes the output folder in the photo folder open as parent, unless it is there (a link to
// a folder counts: the lock refuses it by name). Returns 0, or the errno of what failed.
int makeOutputFolderIn(int parent)
{
    struct stat st {};
    if (::fstatat(parent, kOutputFolderName, &st, 0) == 0 && S_ISDIR(st.st_mode))
        return 0;
    if (::mkdirat(parent, kOutputFolderName, 0777) != 0)
        return errno;
    // The new folder's name is on disk only once its parent is synced: until then a power cut
    // could take the whole folder with every result in it.
    return syncFolder(parent) ? 0 : errno;
}

// The output folder must still be readable for the front end to show it: a folder failure
// now, before the user is told that the run finished.
void requireReadableFolder(const std::string& folder)
{
    try {
        listPhotos(folder);
    } catch (const ConversionError& failure) {
        throw FolderFailure(folder, failure.what());
    }
}

// The folder the photo's file lies in, as it is named.
std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash + 1);
}

// A run whose photos are its own results would write each over another and send the rest
// to the Trash: refused before anything is touched.
void refuseResultsAsSources(const RunRequest& request)
{
    const std::string output = outputFolder(request.photoFolder);
    bool sourceFolderChecked = false;
    for (const std::string& name : request.photos) {
        const bool plain = name.find('/') == std::string::npos;
        if (plain && sourceFolderChecked)
            continue;
        sourceFolderChecked = sourceFolderChecked || plain;
        if (isSameFolder(folderOf(joinPath(request.sourceFolder, name)), output))
            throw ConversionError(resultsAsSourcesText(output));
    }
}

// A photo folder that is itself some folder's "Foto per Tarvoleni" holds an earlier run's
// results: converting them would nest a copy of every result in a folder of the same name.
// Refused before its own output folder is made.
void refuseResultsFolderAsPhotoFolder(const std::string& photoFolder)
{
    std::string folder = photoFolder;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    const std::size_t slash = folder.rfind('/');
    const std::string name = slash == std::string::npos ? folder : folder.substr(slash + 1);
    if (name == kOutputFolderName)
        throw ConversionError(resultsAsSourcesText(folder + "/"));
}

// Whether every photo was converted: false only when photos failed in a run that keeps going.
bool convertAll(const RunRequest& request, RunObserver& observer)
{
    // Paths built from a blank folder would land relative to the working directory.
    if (isBlankFolder(request.photoFolder))
        throw ConversionError(text::kChooseFolder);

    const int count = static_cast<int>(request.photos.size());
    observer.runStarted(count);
    refuseResultsFolderAsPhotoFolder(request.photoFolder);
    prepareOutputFolder(request.photoFolder);
    refuseOutputFolderInPlaceOfPhotos(request.photoFolder);
    // A missing output folder was made just now, empty: no photo can lie in it.
    refuseResultsAsSources(request);

    const std::string output = outputFolder(request.photoFolder);
    const OutputFolderLock folder(output);
    removeStaleTemporaries(folder.fd());
    RunTally tally;
    tally.keepGoing = request.keepGoing;
    RunCompletion& completion = tally.completion;
    // Declared last, so that on a failure it stops, and waits for, the work on later photos
    // while everything they refer to is still there.
    PhotoPipeline pipeline(workersForJobs(request.jobs));
    for (int i = 0; i < count; ++i) {
        pipeline.push(
            std::make_unique<PhotoStep>(photoTask(request, i, output), folder, observer, tally));
    }
    pipeline.finishAll();
    completion.converted = tally.nextResult - 1;
    // Results of whatever folder the path leads to now are no earlier results of this one.
    folder.requireUnchanged();
    completion.earlier = trashEarlierResults(folder, completion.converted);
    observer.earlierResultsMoved(completion.earlier);
    // Before the user is told: after the message, a power cut must lose nothing.
    folder.sync();
    folder.requireUnchanged();
    requireReadableFolder(output);
    observer.runFinished(completion, output);
    return completion.failed.empty();
}

}  // namespace

void prepareOutputFolder(const std::string& photoFolder)
{
    if (isBlankFolder(photoFolder))
        return;
    const std::string output = outputFolder(photoFolder);
    const int parent = ::open(photoFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0)
        throw FolderFailure(output, ioErrorText(errno));
    const int err = makeOutputFolderIn(parent);
    ::close(parent);
    if (err != 0)
        throw FolderFailure(output, err == EEXIST ? folderNameTakenText(output) : ioErrorText(err));
}

bool runConversion(const RunRequest& request, RunObserver& observer)
{
    const RunHeap heap;
    try {
        return convertAll(request, observer);
    } catch (const std::exception& failure) {
        observer.runFailed(failure);
        return false;
    }
}

}  // namespace druvenke
