#include "conversion/run/earlier_results.h"

#include <memory>
#include <vector>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include "conversion/files/path_forms.h"
#include "conversion/files/trash.h"

namespace druvenke {
namespace {

bool isBefore(const timespec& a, const timespec& b)
{
    return a.tv_sec != b.tv_sec ? a.tv_sec < b.tv_sec : a.tv_nsec < b.tv_nsec;
}

// The names of the earlier results in folder; read whole before any is moved, since moving
// changes the folder being read.
std::vector<std::string> earlierResultNames(const std::string& folder, int count,
                                            const timespec& runStart)
{
    std::vector<std::string> names;
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
    if (!dir)
        return names;
    while (const dirent* entry = ::readdir(dir.get())) {
        struct stat st {};
        if (isResultNameAbove(entry->d_name, count) &&
            ::fstatat(::dirfd(dir.get()), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(st.st_mode) && isBefore(st.st_mtim, runStart))
            names.emplace_back(entry->d_name);
    }
    return names;
}

}  // namespace

timespec runStartTime()
{
    // File times come from the coarse clock, which may lag the precise one by a tick: a file
    // written just after the start would look older than a precise start time.
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    return now;
}

EarlierResults trashEarlierResults(const std::string& outputFolder, int count,
                                   const timespec& runStart)
{
    EarlierResults results;
    if (count == 0)
        return results;
    for (const std::string& name : earlierResultNames(outputFolder, count, runStart)) {
        switch (moveToTrash(resultPath(outputFolder, name))) {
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
