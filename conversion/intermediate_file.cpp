/*
 * Writes the JPEG under a pending name first, then gives it the first candidate name placeIfFree
 * accepts, and removes that path when destroyed.
 */
#include "conversion/intermediate_file.h"

#include "conversion/bitmap_to_jpeg.h"
#include "conversion/in_flight_files.h"
#include "conversion/path_forms.h"
#include "conversion/pending_file.h"

namespace druvenke {
namespace {

std::string candidateName(int n, int attempt)
{
    const std::string suffix = attempt == 1 ? "" : "-" + std::to_string(attempt);
    return std::to_string(n) + "_cnv" + suffix + ".JPG";
}

}  // namespace

IntermediateFile::IntermediateFile(const std::string& source, const std::string& folder, int n,
                                   const PreConversionSettings& settings,
                                   PhotoWorkspace& workspace)
{
    // The whole conversion is written before any name is claimed, so a BitmapToJpeg that throws
    // claims none.
    PendingFile written(joinPath(folder, candidateName(n, 1)));
    BitmapToJpeg(source, written, settings, workspace);
    // The loop ends only when placeIfFree accepts a name: attempt 1 gives n_cnv.JPG, attempt 2
    // n_cnv-2.JPG, and so on, each taken name passed over.
    for (int attempt = 1;; ++attempt) {
        path_ = joinPath(folder, candidateName(n, attempt));
        if (written.placeIfFree(path_))
            return;
    }
}

IntermediateFile::~IntermediateFile()
{
    InFlightLock lock;
    lock.remove(path_);
}

}  // namespace druvenke
