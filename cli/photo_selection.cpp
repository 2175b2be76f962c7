/*
 * Lists the folder first, so an unreadable folder fails as a FolderFailure even when names are
 * given; a blank folder skips all checks.
 */
#include "cli/photo_selection.h"

#include "conversion/files/file_io.h"
#include "conversion/files/path_forms.h"
#include "conversion/messages/error_texts.h"
#include "conversion/photos/photo_listing.h"

namespace druvenke {

std::vector<std::string> selectPhotos(const std::string& folder, std::vector<std::string> names)
{
    if (isBlankFolder(folder))
        return names;
    std::vector<std::string> listed;
    try {
        listed = listPhotos(folder);
    } catch (const ConversionError& failure) {
        throw FolderFailure(folder, failure.what());
    }
    if (names.empty())
        return listed;
    for (std::size_t i = 0; i < names.size(); ++i) {
        try {
            requireRegularFile(joinPath(folder, names[i]));
        } catch (const ConversionError& failure) {
            // Names count from 1: a failing third name is reported as photo 3.
            throw PhotoFailure(static_cast<int>(i) + 1, names[i], failure.what());
        }
    }
    return names;
}

}  // namespace druvenke
