/*
 * Fills in standard descriptors the program was started without, and turns a failed write to
 * standard output into a ConversionError, which finishStandardOutput reports on stderr in the
 * error box's form while changing the exit code.
 */
#include "cli/standard_streams.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include "conversion/messages/error_texts.h"

namespace druvenke {

void occupyClosedStandardStreams()
{
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        // Only a descriptor fcntl reports as not open (EBADF) is replaced; any other result leaves
        // it alone.
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        const int mode = fd == STDERR_FILENO ? O_WRONLY : O_RDONLY;
        const int opened = ::open("/dev/null", mode);
        // open takes the lowest free number, which is fd itself when the lower ones are open; only
        // otherwise is it duplicated onto fd and closed.
        if (opened >= 0 && opened != fd) {
            ::dup2(opened, fd);
            ::close(opened);
        }
    }
}

std::string standardOutputFailureText(int errnum)
{
    return "Cannot write to standard output. " + systemErrorText(errnum);
}

void flushStandardOutput()
{
    if (std::fflush(stdout) != 0)
        throw ConversionError(standardOutputFailureText(errno));
}

int finishStandardOutput(int exitCode)
{
    try {
        flushStandardOutput();
        // ferror catches a write that failed earlier without a flush noticing; a nonzero exitCode
        // is returned unchanged.
        if (exitCode == 0 && std::ferror(stdout) != 0)
            throw ConversionError(standardOutputFailureText(EIO));
    } catch (const ConversionError& failure) {
        std::fprintf(stderr, "%s\n", errorBoxText(failure.what()).c_str());
        return 1;
    }
    return exitCode;
}

}  // namespace druvenke
