#include "app/opening_paths.h"

#include <cerrno>
#include <sys/stat.h>

#include <QDir>

#include "app/window_start.h"
#include "conversion/base/conversion_error.h"
#include "conversion/messages/error_texts.h"
#include "conversion/photos/photo_listing.h"
#include "window/browsing/enterable_folder.h"
#include "window/dropped_paths.h"

namespace druvenke {
namespace {

// Cleaned as the file list cleans its folder, so that "./a.jpg" and "a.jpg" are of one folder.
// Latin-1 keeps every byte as it is; cleaning looks at "/" and "." alone.
QByteArray cleanedPath(const std::string& path, const std::string& workingFolder)
{
    const QByteArray absolute = QByteArray::fromStdString(absolutePath(path, workingFolder));
    return QDir::cleanPath(QString::fromLatin1(absolute)).toLatin1();
}

std::string quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

std::string unknownArgument(const std::string& arg)
{
    return "druvenke: unknown argument " + quoted(arg) + "\n" + kWindowUsageLine + "\n";
}

// What is wrong with the path given as given, found at cleaned; "" when it may be opened as
// the index-th path (after a first one that was a folder or not, as folderFirst says).
std::string pathProblem(const std::string& given, const QByteArray& cleaned, std::size_t index,
                        bool folderFirst)
{
    if (index > 0 && folderFirst)
        return unknownArgument(given);
    struct stat st {};
    if (::stat(cleaned.constData(), &st) != 0)
        return "druvenke: " + quoted(given) + ": " + ioErrorText(errno) + "\n";
    if (S_ISDIR(st.st_mode))
        return index == 0 ? "" : unknownArgument(given);
    if (!isListedPhoto(cleaned.toStdString()))
        return "druvenke: " + quoted(given) + " is neither a folder nor a photo\n";
    return "";
}

}  // namespace

Opening openingFor(const std::vector<std::string>& paths, const std::string& workingFolder)
{
    Opening opening;
    if (paths.empty())
        return opening;
    QList<QByteArray> cleaned;
    for (const std::string& path : paths)
        cleaned.append(cleanedPath(path, workingFolder));
    struct stat st {};
    const bool folderFirst = ::stat(cleaned.front().constData(), &st) == 0 && S_ISDIR(st.st_mode);
    for (std::size_t i = 0; i < paths.size(); ++i) {
        opening.refusal = pathProblem(paths[i], cleaned[static_cast<qsizetype>(i)], i, folderFirst);
        if (!opening.refusal.empty())
            return opening;
    }

    const DropTarget target = dropTarget(cleaned);
    // A FOLDER is named as it was given; a photos' folder as it was found.
    const std::string folderName = folderFirst ? paths.front() : target.folder.toStdString();
    try {
        requireEnterableFolder(target.folder);
    } catch (const ConversionError& error) {
        opening.refusal = "druvenke: folder " + quoted(folderName) + ": " + error.what() + "\n";
        return opening;
    }
    opening.folder = target.folder;
    opening.photos = target.photos;
    if (!folderFirst && target.photos.size() < cleaned.size())
        opening.note = "druvenke: photos of other folders than " + quoted(folderName) + " left out";
    return opening;
}

}  // namespace druvenke
