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

bool isFolder(const QByteArray& path)
{
    struct stat st {};
    return ::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

// What is wrong with the path given as given, found at cleaned; "" when it is a folder or a
// photo the list shows.
std::string pathProblem(const std::string& given, const QByteArray& cleaned)
{
    struct stat st {};
    if (::stat(cleaned.constData(), &st) != 0)
        return "druvenke: " + quoted(given) + ": " + ioErrorText(errno) + "\n";
    if (!S_ISDIR(st.st_mode) && !isListedPhoto(cleaned.toStdString()))
        return "druvenke: " + quoted(given) + " is neither a folder nor a photo\n";
    return "";
}

}  // namespace

Opening openingFor(const std::vector<std::string>& paths, const std::string& workingFolder)
{
    Opening opening;
    if (paths.empty())
        return opening;
    // File managers hand over every selected item at once; the window opens one folder.
    QList<QByteArray> cleaned;
    for (const std::string& path : paths) {
        const QByteArray found = cleanedPath(path, workingFolder);
        opening.refusal = pathProblem(path, found);
        if (!opening.refusal.empty())
            return opening;
        if (cleaned.empty() || !isFolder(found))
            cleaned.append(found);
    }
    const bool folderFirst = isFolder(cleaned.front());
    if (folderFirst)
        cleaned = cleaned.mid(0, 1);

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
    const std::size_t taken = folderFirst ? 1 : static_cast<std::size_t>(target.photos.size());
    if (taken < paths.size())
        opening.note = "druvenke: only " +
                       std::string(folderFirst ? "the folder " : "the photos of ") +
                       quoted(folderName) + " open; the rest given is left out";
    return opening;
}

}  // namespace druvenke
