// The names in a folder that is held open, read through its descriptor, so that a path
// changed meanwhile cannot lead the reading elsewhere.
#pragma once

#include <string>
#include <vector>

namespace druvenke {

// Every name in the folder open as folderFd but "." and "..", read whole before the caller
// changes anything in it. Empty when it cannot be read.
std::vector<std::string> folderEntries(int folderFd);

}  // namespace druvenke
