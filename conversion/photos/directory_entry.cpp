/*
 * Tells a folder entry's type from readdir's d_type, and calls fstatat (which follows links) only
 * when d_type cannot say.
 */
#include "conversion/photos/directory_entry.h"

#include <sys/stat.h>

namespace druvenke {

bool entryIsOfType(int folderFd, const dirent& entry, mode_t type)
{
    if (entry.d_type == IFTODT(type))
        return true;
    if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN)
        return false;
    struct stat st {};
    return ::fstatat(folderFd, entry.d_name, &st, 0) == 0 && (st.st_mode & S_IFMT) == type;
}

}  // namespace druvenke
