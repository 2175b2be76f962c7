// The intermediate JPEG of a bitmap photo, which lives beside its source only while that photo
// is converted. Its name is n + "_cnv.JPG" in the given folder, or, when a file of that name
// exists already, the first free one of n + "_cnv-2.JPG", n + "_cnv-3.JPG", ...: a file the
// user keeps is never replaced or deleted. It is written under a hidden temporary name and
// appears under its own name only once it is complete.
#pragma once

#include <string>
#include <sys/types.h>

#include "conversion/photo_workspace.h"
#include "conversion/pre_conversion_settings.h"

namespace druvenke {

class IntermediateFile {
public:
    // Pre-converts the bitmap source (BitmapToJpeg, with the workspace's memory) into the
    // intermediate of photo n. Throws what BitmapToJpeg throws; nothing is left behind then.
    IntermediateFile(const std::string& source, const std::string& folder, int n,
                     const PreConversionSettings& settings, PhotoWorkspace& workspace);
    // Removes the intermediate, whether its photo was converted or failed: one left behind
    // would be listed, and converted, as a photo of its own by the next run.
    ~IntermediateFile();
    IntermediateFile(const IntermediateFile&) = delete;
    IntermediateFile& operator=(const IntermediateFile&) = delete;

    const std::string& path() const { return path_; }

private:
    std::string path_;
};

}  // namespace druvenke
