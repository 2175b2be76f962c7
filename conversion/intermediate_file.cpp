#include "conversion/intermediate_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "conversion/conversion_error.h"
#include "conversion/path_forms.h"

namespace druvenke {
namespace {

std::string candidateName(int n, int attempt)
{
    const std::string suffix = attempt == 1 ? "" : "-" + std::to_string(attempt);
    return std::to_string(n) + "_cnv" + suffix + ".JPG";
}

}  // namespace

IntermediateFile::IntermediateFile(const std::string& folder, int n)
{
    for (int attempt = 1;; ++attempt) {
        path_ = joinPath(folder, candidateName(n, attempt));
        const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            struct stat st {};
            ::fstat(fd, &st);
            device_ = st.st_dev;
            inode_ = st.st_ino;
            ::close(fd);
            return;
        }
        if (errno != EEXIST)
            throw ConversionError(cannotCreateText(path_, errno));
    }
}

void IntermediateFile::remove() const
{
    // The writer may have removed it after a failure and a user file may have taken the name
    // since; only the file created here goes.
    struct stat st {};
    if (::lstat(path_.c_str(), &st) == 0 && st.st_dev == device_ && st.st_ino == inode_)
        ::unlink(path_.c_str());
}

}  // namespace druvenke
