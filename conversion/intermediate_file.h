// The intermediate JPEG of a bitmap photo. Its name is n + "_cnv.JPG" in the given folder,
// or, when a file of that name exists already, the first free one of n + "_cnv-2.JPG",
// n + "_cnv-3.JPG", ...: a file the user keeps is never replaced or deleted. The name is
// claimed by creating an empty file exclusively, so nothing can slip in between the choice
// and the write.
#pragma once

#include <string>
#include <sys/types.h>

namespace druvenke {

class IntermediateFile {
public:
    // Creates the empty file. Throws ConversionError "Cannot create file ..." when the folder
    // refuses a name for any reason but its existence.
    IntermediateFile(const std::string& folder, int n);
    IntermediateFile(const IntermediateFile&) = delete;
    IntermediateFile& operator=(const IntermediateFile&) = delete;

    const std::string& path() const { return path_; }

    // Deletes the file if it is still the one created here; failures are ignored. Not done
    // by a destructor: a failed resize leaves the intermediate in place on purpose.
    void remove() const;

private:
    std::string path_;
    dev_t device_ = 0;
    ino_t inode_ = 0;
};

}  // namespace druvenke
