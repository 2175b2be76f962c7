// Every user-facing error text of the conversion, and the errno mapping, in one place. The
// texts are shown to the user exactly as they stand here.
#pragma once

#include <cstddef>
#include <exception>
#include <string>
#include <vector>

#include "conversion/base/conversion_error.h"

namespace druvenke {

namespace text {
inline constexpr const char* kFloatDivisionByZero = "Floating point division by zero";
inline constexpr const char* kInvalidFloatOperation = "Invalid floating point operation";
inline constexpr const char* kRangeCheck = "Range check error";
inline constexpr const char* kBitmapNotValid = "Bitmap image is not valid";
inline constexpr const char* kStreamRead = "Stream read error";
// A JPEG whose declared picture and scans would cost far more work or memory than any real
// photo of its file size.
inline constexpr const char* kJpegTooShort = "JPEG data too short for the picture it declares";
// The same for an RLE bitmap whose data is far too little for its declared picture.
inline constexpr const char* kBitmapTooShort = "Bitmap data too short for the picture it declares";
// The warning for uncompressed bitmap data shorter than its header declares.
inline constexpr const char* kBitmapCutShort = "Bitmap data is cut short";
inline constexpr const char* kChooseFolder = "Zgjidh direktorine ...";
// The platform's own text when memory runs out, never a library's internal name.
inline constexpr const char* kOutOfMemory = "Out of memory";
// The reason given for a source that is a FIFO, a device or a socket.
inline constexpr const char* kNotRegularFile = "Not a regular file";
// Why a photo's embedded colour profile was not used (after "colour profile ignored: ").
inline constexpr const char* kProfileUnreadable = "not a valid ICC profile";
inline constexpr const char* kProfileUnusable = "no conversion to sRGB from it";
inline constexpr const char* kProfileMarkersDamaged = "its pieces in the file do not fit together";
inline constexpr const char* kProfileOutsideFile = "it lies outside the file";
// A colour space with its article, in profileMismatchText.
inline constexpr const char* kGreySpace = "a grey";
inline constexpr const char* kCmykSpace = "a CMYK";
inline constexpr const char* kRgbSpace = "an RGB";
inline constexpr const char* kLabSpace = "a Lab";
inline constexpr const char* kOtherSpace = "another colour space's";
// Reasons after "<format> error: " or "<format> data damaged: " where a library gives a code,
// not a text of its own.
inline constexpr const char* kCutShort = "data cut short";
inline constexpr const char* kUnsupportedFeature = "unsupported feature";
inline constexpr const char* kBitstreamError = "bitstream error";
inline constexpr const char* kNotWebp = "not a WebP file";
inline constexpr const char* kLibraryMismatch = "library version mismatch";
inline constexpr const char* kNoPictureDecoded = "no picture decoded";
inline constexpr const char* kNotTiff = "not a TIFF file";
inline constexpr const char* kNotJxl = "not a JPEG XL file";
inline constexpr const char* kOtherSizeThanDeclared = "picture of another size than declared";
// Why the decoder helper gave no picture, after "<format> error: ", besides the texts below.
inline constexpr const char* kDecoderBadAnswer = "the decoder gave no usable answer";
}  // namespace text

// "Photo too large: it would need more than 1024 MB of memory", for a photo whose decoding
// would take more than budget bytes.
std::string memoryBudgetText(std::size_t budget);

// A library's text as the user sees it: without trailing blanks, control characters (libheif
// ends some with a line break) and full stops, as the texts around it stand.
std::string trimmedLibraryText(std::string text);

// "PNG error: <reason>", for a photo of that format its library cannot decode; reason is the
// library's own text, trimmed.
std::string formatErrorText(const std::string& format, const std::string& reason);

// "PNG data damaged: <reason>", the warning for a photo of that format that decodes only in
// part (the rest mid-grey, as a JPEG cut short).
std::string damagedDataText(const std::string& format, const std::string& reason);

// "PNG data too short for the picture it declares", for a photo of that format whose header
// declares far more pixels than its file could hold (a decompression bomb).
std::string dataTooShortText(const std::string& format);

// The longest text a decoder helper may put before the user, in characters.
inline constexpr std::size_t kHelperTextLength = 200;

// What a decoder helper says of a photo of format, which the engine does not trust.
enum class HelperSaid {
    Failure,  // why the photo failed: "PNG error: …" or dataTooShortText
    Warning,  // damagedDataText or colourProfileIgnoredText
};

// A decoder helper's text as the user sees it, whatever the helper sent (many lines, control
// characters, bytes that are no UTF-8, kilobytes, another format's name): one line, its control
// characters and runs of blanks one space, bytes that are no UTF-8 U+FFFD, at most
// kHelperTextLength characters (cut where a character ends, "…" last). It carries format's
// name as the texts of that kind do: a text that starts otherwise gets "PNG error: " (or
// "PNG data damaged: ") before it, and an empty one is text::kDecoderBadAnswer. The memory
// budget's failure, and the texts our JPEG and bitmap readers have always given ("JPEG error
// #53", libjpeg's warnings, "Bitmap image is not valid", ...), stand as they are.
std::string helperText(const std::string& format, const std::string& text, HelperSaid kind);

// A photo's warnings each said once, in the order first said; one said n > 1 times gets
// " (n times)" after it.
std::vector<std::string> countedWarnings(const std::vector<std::string>& warnings);

// Reasons after "<format> error: " for a photo the decoder helper did not decode:
// "the decoder stopped on signal SIGSEGV" (a crash, or any other signal that ended it),
std::string decoderStoppedText(int signal);
// "the photo needs more than 300 MB" (its memory limit, in MB, was reached),
std::string decoderMemoryText(std::size_t limit);
// "the decoding took longer than 5 s" (its processor time or the wall clock's bound),
std::string decoderTimeText(int seconds);
// "the decoder cannot be started: No such file or directory".
std::string decoderNotStartedText(int errnum);

// "JPEG file has more than 500 scans": real photos have a few dozen at most, and each scan
// costs a pass over the whole picture.
std::string scanLimitText(int limit);

// "Output folder "path" is the photo folder itself", for a "Foto per Tarvoleni" that leads
// back to its own photo folder: its results would replace the user's photos.
std::string outputIsPhotoFolderText(const std::string& outputFolder);

// "The photos are the results in "path/": pick the photo folder to convert again", for a run
// whose photos lie in its own output folder: it would convert its results over themselves.
std::string resultsAsSourcesText(const std::string& outputFolder);

// "colour profile ignored: <reason>", said of a photo converted as if it had no profile.
std::string colourProfileIgnoredText(const std::string& reason);
// Whether a photo's warning is colourProfileIgnoredText's: its data is not damaged.
bool isColourProfileWarning(const std::string& warning);
// "larger than 4 MiB", the reason for a profile over limit bytes.
std::string profileTooLargeText(std::size_t limit);
// "a CMYK profile in an RGB photo": names of colour spaces with their article.
std::string profileMismatchText(const std::string& profileSpace, const std::string& photoSpace);

// "Output folder "path" is a symbolic link": its results would land in, and replace the files
// of, whatever folder it leads to.
std::string linkedOutputFolderText(const std::string& outputFolder);

// "Output folder "path" was moved, replaced or removed during the run", for an output folder whose
// path no longer names the folder the run holds: nothing more is written or moved.
std::string outputFolderChangedText(const std::string& outputFolder);

// "Another conversion is writing into "path"", for an output folder that another run (of
// either program) holds.
std::string anotherRunText(const std::string& outputFolder);

// "Cannot create folder "path": a file of that name exists", for an output folder name taken
// by a file or a dangling link.
std::string folderNameTakenText(const std::string& outputFolder);

// "Cannot start a thread: <system text>", when the system gives no more threads (a process
// limit, or no memory for the thread's stack).
std::string threadStartText(int errnum);

// The user-facing text of any exception a run lets out: "Out of memory" for a failed
// allocation, what() for everything else.
std::string failureText(const std::exception& failure);

// "Fotografia 3 "IMG_0042.jpg" nuk u konvertua:", the line that names a failed photo.
std::string photoFailureHeading(int n, const std::string& name);

// What an error box says for any exception: a photo's failure as photoFailureHeading, a line
// break ("\n") and its failureText; any other failure as its failureText alone.
std::string failureMessage(const std::exception& failure);

// The system's description of errnum, without trailing blanks, control characters and
// full stops.
std::string systemErrorText(int errnum);

// The I/O error text for an errno of a folder or write operation ("Disk full", "File too
// large" for a file-size limit, ...).
std::string ioErrorText(int errnum);

// "JPEG error #53" and the like, numbered as libjpeg numbers its messages.
std::string jpegErrorText(int messageCode);

// "Cannot open file "path". <system text>" for a file that cannot be read.
std::string cannotOpenText(const std::string& path, int errnum);
// "Cannot open file "path". <reason>".
std::string cannotOpenText(const std::string& path, const std::string& reason);

// "Cannot open folder "path"", when the desktop could not open a folder for the user.
std::string cannotOpenFolderText(const std::string& path);

// "Cannot create file "path". <system text>" for a file that cannot be written.
std::string cannotCreateText(const std::string& path, int errnum);

// The text an error box shows for message: a full stop is added when the message is not
// empty and its last character sorts after ".".
std::string errorBoxText(const std::string& message);

}  // namespace druvenke
