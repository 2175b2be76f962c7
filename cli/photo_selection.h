// Which photos a druvenke-batch run converts, settled before anything is written.
#pragma once

#include <string>
#include <vector>

namespace druvenke {

// The photos to convert from folder: without names, every photo the window would list for
// it, in its order; else names as given, each of which must be a regular file (or a link to
// one) in folder. Throws FolderFailure naming folder when it cannot be listed (missing, not a
// folder, unreadable), and PhotoFailure naming the first name that is not such a file, with
// the text its conversion would fail with. A blank folder is returned as is for the run to
// refuse.
std::vector<std::string> selectPhotos(const std::string& folder, std::vector<std::string> names);

}  // namespace druvenke
