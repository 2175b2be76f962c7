/*
 * Refuses a photo folder whose output folder is that very folder, judged by device and inode after
 * links are followed.
 */
#include "conversion/files/same_folder.h"

#include <sys/stat.h>

#include "conversion/files/path_forms.h"
#include "conversion/messages/error_texts.h"

namespace druvenke {

bool isSameFolder(const std::string& a, const std::string& b)
{
    struct stat sa {
    }, sb{};
    // False when either path cannot be stat'ed.
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

void refuseOutputFolderInPlaceOfPhotos(const std::string& photoFolder)
{
    const std::string output = outputFolder(photoFolder);
    if (isSameFolder(output, photoFolder))
        throw FolderFailure(output, outputIsPhotoFolderText(output));
}

}  // namespace druvenke
