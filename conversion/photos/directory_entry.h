// What a folder's entry is, read from readdir's type where the file system gives it.
#pragma once

#include <dirent.h>
#include <sys/types.h>

namespace druvenke {

// Whether entry of the open folder folderFd is, or is a link to, a file of type (S_IFREG,
// S_IFDIR, ...). Only links and entries of unknown type cost a stat.
bool entryIsOfType(int folderFd, const dirent& entry, mode_t type);

}  // namespace druvenke
