#include "conversion/messages/error_texts.h"

#include <cerrno>
#include <cstring>
#include <new>

namespace druvenke {

std::string systemErrorText(int errnum)
{
    std::string s = std::strerror(errnum);
    while (!s.empty()) {
        const unsigned char c = static_cast<unsigned char>(s.back());
        if (c > ' ' && c != '.')
            break;
        s.pop_back();
    }
    return s;
}

std::string ioErrorText(int errnum)
{
    switch (errnum) {
    case ENOENT:
        return "File not found";
    case ENOTDIR:
    case ENAMETOOLONG:
    case EINVAL:
        return "Invalid filename";
    case EMFILE:
    case ENFILE:
        return "Too many open files";
    case EACCES:
    case EPERM:
    case EROFS:
        return "File access denied";
    case ENOSPC:
    case EDQUOT:
        return "Disk full";
    case EFBIG:
        return "File too large";
    default:
        return "I/O error " + std::to_string(errnum);
    }
}

std::string formatErrorText(const std::string& format, const std::string& reason)
{
    return format + " error: " + trimmedLibraryText(reason);
}

std::string damagedDataText(const std::string& format, const std::string& reason)
{
    return format + " data damaged: " + trimmedLibraryText(reason);
}

std::string trimmedLibraryText(std::string text)
{
    while (!text.empty()) {
        const unsigned char last = static_cast<unsigned char>(text.back());
        if (last > ' ' && last != '.' && last != 0x7F)
            break;
        text.pop_back();
    }
    return text;
}

std::string dataTooShortText(const std::string& format)
{
    return format + " data too short for the picture it declares";
}

std::string jpegErrorText(int messageCode)
{
    return "JPEG error #" + std::to_string(messageCode);
}

std::string cannotOpenText(const std::string& path, int errnum)
{
    return cannotOpenText(path, systemErrorText(errnum));
}

std::string cannotOpenText(const std::string& path, const std::string& reason)
{
    return "Cannot open file \"" + path + "\". " + reason;
}

std::string cannotOpenFolderText(const std::string& path)
{
    return "Cannot open folder \"" + path + "\"";
}

std::string memoryBudgetText(std::size_t budget)
{
    return "Photo too large: it would need more than " + std::to_string(budget >> 20) +
           " MB of memory";
}

std::string decoderStoppedText(int signal)
{
    const char* name = sigabbrev_np(signal);
    return "the decoder stopped on signal " +
           (name != nullptr ? "SIG" + std::string(name) : std::to_string(signal));
}

std::string decoderMemoryText(std::size_t limit)
{
    return "the photo needs more than " + std::to_string(limit >> 20) + " MB";
}

std::string decoderTimeText(int seconds)
{
    return "the decoding took longer than " + std::to_string(seconds) + " s";
}

std::string decoderNotStartedText(int errnum)
{
    return "the decoder cannot be started: " + systemErrorText(errnum);
}

std::string scanLimitText(int limit)
{
    return "JPEG file has more than " + std::to_string(limit) + " scans";
}

std::string outputIsPhotoFolderText(const std::string& outputFolder)
{
    return "Output folder \"" + outputFolder + "\" is the photo folder itself";
}

std::string resultsAsSourcesText(const std::string& outputFolder)
{
    return "The photos are the results in \"" + outputFolder +
           "\": pick the photo folder to convert again";
}

std::string colourProfileIgnoredText(const std::string& reason)
{
    return "colour profile ignored: " + reason;
}

bool isColourProfileWarning(const std::string& warning)
{
    return warning.rfind(colourProfileIgnoredText(""), 0) == 0;
}

std::string profileTooLargeText(std::size_t limit)
{
    return "larger than " + std::to_string(limit >> 20) + " MiB";
}

std::string profileMismatchText(const std::string& profileSpace, const std::string& photoSpace)
{
    return profileSpace + " profile in " + photoSpace + " photo";
}

std::string linkedOutputFolderText(const std::string& outputFolder)
{
    return "Output folder \"" + outputFolder + "\" is a symbolic link";
}

std::string outputFolderChangedText(const std::string& outputFolder)
{
    return "Output folder \"" + outputFolder + "\" was moved, replaced or removed during the run";
}

std::string anotherRunText(const std::string& outputFolder)
{
    return "Another conversion is writing into \"" + outputFolder + "\"";
}

std::string folderNameTakenText(const std::string& outputFolder)
{
    return "Cannot create folder \"" + outputFolder + "\": a file of that name exists";
}

std::string threadStartText(int errnum)
{
    return "Cannot start a thread: " + systemErrorText(errnum);
}

std::string failureText(const std::exception& failure)
{
    // A vector asked for more than it can hold fails the same way, before asking.
    if (dynamic_cast<const std::bad_alloc*>(&failure) != nullptr ||
        dynamic_cast<const std::length_error*>(&failure) != nullptr)
        return text::kOutOfMemory;
    return failure.what();
}

std::string photoFailureHeading(int n, const std::string& name)
{
    return "Fotografia " + std::to_string(n) + " \"" + name + "\" nuk u konvertua:";
}

std::string failureMessage(const std::exception& failure)
{
    if (const auto* photo = dynamic_cast<const PhotoFailure*>(&failure))
        return photoFailureHeading(photo->n(), photo->name()) + "\n" + failureText(failure);
    return failureText(failure);
}

std::string cannotCreateText(const std::string& path, int errnum)
{
    return "Cannot create file \"" + path + "\". " + systemErrorText(errnum);
}

std::string errorBoxText(const std::string& message)
{
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.')
        return message + ".";
    return message;
}

}  // namespace druvenke
