#include "conversion/batch_run.h"

#include <cerrno>
#include <cstdint>
#include <vector>
#include <sys/stat.h>

#include "conversion/conversion_error.h"
#include "conversion/intermediate_file.h"
#include "conversion/path_forms.h"
#include "conversion/read_ahead.h"
#include "conversion/resize_to_box.h"
#include "conversion/same_folder.h"

namespace druvenke {
namespace {

bool isDirectory(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The intermediate goes into the photo folder and is gone again when this returns or throws.
void convertBitmap(const ConversionHost& host, const std::string& source,
                   const std::string& photoFolder, const std::string& destination, int n)
{
    const IntermediateFile intermediate(source, photoFolder, n, host);
    ResizeToBox(intermediate.path(), destination, host.W(), host.H());
}

// Converts the photo of row name into result n; kept: the source's bytes when they were read
// ahead, else null. Returns libjpeg's warning when the photo's data is damaged, else "".
// Throws PhotoFailure, which names the photo, with the text of whatever failed.
std::string convertPhoto(const ConversionHost& host, const std::string& name,
                         const std::string& photoFolder, int n,
                         const std::vector<std::uint8_t>* kept)
{
    // Sources come from the folder the list shows: after a run that is the output folder,
    // and the user's selection there means those files.
    const std::string source = joinPath(host.listFolder(), name);
    const std::string destination = outputFolder(photoFolder) + resultName(n);
    std::string warning;
    try {
        if (isBitmapName(name))
            convertBitmap(host, source, photoFolder, destination, n);
        else if (kept != nullptr)
            ResizeToBox(*kept, destination, host.W(), host.H(), &warning);
        else
            ResizeToBox(source, destination, host.W(), host.H(), &warning);
    } catch (const std::exception& failure) {
        throw PhotoFailure(n, name, failureText(failure));
    }
    return warning;
}

void complete(ConversionHost& host, const std::string& output)
{
    host.detachTreeNotification();
    host.repaintTree();
    host.showMessage(completionText(host.selectedCount()), kCompletionCaption);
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

std::string completionText(int count)
{
    return "Tarvoleni : \r\nKonverimi mbaroi per " + std::to_string(count) + " fotografi.";
}

void btTestClick(const ConversionHost& host)
{
    const std::string photoFolder = host.lDir();
    if (isBlankFolder(photoFolder))
        return;
    const std::string output = outputFolder(photoFolder);
    if (!isDirectory(output) && ::mkdir(output.c_str(), 0777) != 0)
        throw ConversionError(ioErrorText(errno));
}

void btKonvertClick(ConversionHost& host)
{
    const std::string photoFolder = host.lDir();
    // Paths built from a blank folder would land relative to the working directory.
    if (isBlankFolder(photoFolder))
        throw ConversionError(text::kChooseFolder);

    const int count = host.itemCount();
    host.setGaugePosition(0);
    host.setGaugeMaximum(count);
    btTestClick(host);
    refuseOutputFolderInPlaceOfPhotos(photoFolder);

    ReadAhead readAhead(host, outputFolder(photoFolder));
    int n = 0;
    for (int i = 0; i < count; ++i) {
        if (host.itemSelected(i)) {
            ++n;
            readAhead.beforeResult(n);
            const std::string name = host.itemName(i);
            const std::string warning =
                convertPhoto(host, name, photoFolder, n, readAhead.keptSource(i));
            if (!warning.empty())
                host.photoWarning(n, name, warning);
        }
        host.setGaugePosition(i + 1);
    }
    complete(host, outputFolder(photoFolder));
}

}  // namespace druvenke
