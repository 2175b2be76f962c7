// The hidden name a file goes by while it is written, and the clean-up of such names that a
// process stopped for good (SIGKILL, a crash, a power cut) left behind.
#pragma once

#include <string>

namespace druvenke {

// ".<name>.<pid>-<count>" beside destination: hidden, so no photo list shows it, and unique
// among the temporaries of every thread and process.
std::string hiddenTemporaryFor(const std::string& destination);

// Removes the hidden temporaries in folder whose process no longer exists. Only names of the
// form above are touched, and only regular files; errors are ignored: a leftover that stays
// costs nothing but space.
void removeStaleTemporaries(const std::string& folder);

}  // namespace druvenke
