/*
 * Moves to the Trash each regular file of the locked output folder named as a result above count,
 * tallying those trashed and those kept; one gone meanwhile counts as neither.
 */
#include "conversion/run/earlier_results.h"

#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "conversion/files/folder_entries.h"
#include "conversion/files/path_forms.h"
#include "conversion/files/trash.h"

namespace druvenke {
namespace {

bool isRegularFile(int folderFd, const std::string& name)
{
    struct stat st {};
    // With AT_SYMLINK_NOFOLLOW a link named like a result fails S_ISREG, so it is skipped, not its
    // target trashed.
    return ::fstatat(folderFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

EarlierResults trashEarlierResults(const OutputFolderLock& folder, int count)
{
    EarlierResults results;
    // With count 0 the folder keeps every earlier result.
    if (count == 0)
        return results;
    for (const std::string& name : folderEntries(folder.fd())) {
        if (!isResultNameAbove(name, count) || !isRegularFile(folder.fd(), name))
            continue;
        switch (moveToTrash(folder.fd(), folder.path(), name)) {
        case TrashOutcome::Trashed:
            ++results.trashed;
            break;
        case TrashOutcome::Kept:
            ++results.kept;
            break;
        case TrashOutcome::Gone:
            break;
        }
    }
    return results;
}

}  // namespace druvenke
