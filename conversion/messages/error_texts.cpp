/*
 * Builds every user-facing error text from fixed phrases, errno values and library or
 * decoder-helper output. Library and system texts pass through trimmedLibraryText or
 * systemErrorText, so none ends in blanks or full stops. helperText runs untrusted helper output
 * through oneLine and cutToLength. It recognises texts that already carry a format's name by
 * comparing them with prefixes cut from the builders below, so those builders and these checks
 * must stay in step.
 */
#include "conversion/messages/error_texts.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <new>
#include <unordered_map>
#include <utility>

namespace druvenke {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The character that starts at text[at] and its length in bytes; a byte that starts no valid
// UTF-8 sequence (a stray continuation, an overlong form, a surrogate, past U+10FFFF, cut
// short) is U+FFFD of one byte.
std::pair<char32_t, std::size_t> characterAt(const std::string& text, std::size_t at)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80)
        return {lead, 1};
    // A continuation byte (0x80 to 0xBF) as a lead gives length 0; the leads 0xC0 and 0xC1 pass
    // here and are caught as overlong below.
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    // The caller keeps at below text.size(), so the subtraction cannot wrap; fewer bytes left than
    // length means a sequence cut short.
    if (length == 0 || lead > 0xF4 || text.size() - at < length)
        return {kReplacement, 1};
    // Keeps the payload bits of the lead: 0x1F for two bytes, 0x0F for three, 0x07 for four.
    char32_t c = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80)
            return {kReplacement, 1};
        c = c << 6 | (byte(i) & 0x3F);
    }
    // The smallest code point each length may carry. C0 80, for example, decodes to 0, which is
    // below 0x80, so C0 gives U+FFFD and the stray 80 gives a second one.
    constexpr char32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < kShortest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return {kReplacement, 1};
    return {c, length};
}

void appendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
        return;
    }
    // For U+2026, length 3: the lead is 0xE0 | 0x2 = 0xE2, then 0x80 and 0xA6 come from the lower
    // twelve bits, six at a time.
    const int length = c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
    constexpr unsigned char kLead[] = {0, 0, 0xC0, 0xE0, 0xF0};
    out += static_cast<char>(kLead[length] | (c >> (6 * (length - 1))));
    for (int i = length - 2; i >= 0; --i)
        out += static_cast<char>(0x80 | ((c >> (6 * i)) & 0x3F));
}

// What ends a line or moves the cursor (C0, DEL, C1, the Unicode line and paragraph
// separators), and the marks that reorder the text around them.
bool breaksTheLine(char32_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029 || c == 0x200E ||
           c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

// text as one line of valid UTF-8 with single spaces, trimmed as a library's text is.
std::string oneLine(const std::string& text)
{
    std::string line;
    // Starting as if after a blank drops leading blanks; a trailing one is left to
    // trimmedLibraryText.
    bool afterBlank = true;
    for (std::size_t at = 0; at < text.size();) {
        const auto [c, length] = characterAt(text, at);
        at += length;
        // A run of spaces and breaking characters becomes one space, so line breaks and bidi marks
        // never reach the one-line text.
        if (c == ' ' || breaksTheLine(c)) {
            if (!afterBlank)
                line += ' ';
            afterBlank = true;
        } else {
            appendUtf8(line, c);
            afterBlank = false;
        }
    }
    return trimmedLibraryText(std::move(line));
}

// line (valid UTF-8) cut to at most limit characters, the last of them "…" when it was cut.
std::string cutToLength(std::string line, std::size_t limit)
{
    std::size_t characters = 0;
    std::size_t keep = 0;  // bytes of the first limit - 1 characters
    for (std::size_t at = 0; at < line.size(); ++at) {
        // Continuation bytes are skipped, so only the starts of characters are counted.
        if ((static_cast<unsigned char>(line[at]) & 0xC0) == 0x80)
            continue;
        // keep records where the limit-th character starts, so cutting there leaves limit - 1
        // characters plus the ellipsis: with limit 3, "abcd" becomes "ab…".
        if (++characters == limit)
            keep = at;
        if (characters > limit) {
            line.resize(keep);
            // Blanks before the cut are dropped, so the ellipsis never follows a space.
            while (!line.empty() && line.back() == ' ')
                line.pop_back();
            return line + "\u2026";
        }
    }
    return line;
}

bool startsWith(const std::string& text, const std::string& prefix)
{
    // compare clamps to text's length, so a text shorter than prefix never matches.
    return text.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

std::string systemErrorText(int errnum)
{
    // strerror's text is copied at once, before another call can reuse its buffer.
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
    // Several errno values share one text; any value not listed shows its number, as "I/O error
    // 5".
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
    // An empty reason gives just the prefix, such as "PNG error: ", which helperText compares
    // against.
    return format + " error: " + trimmedLibraryText(reason);
}

std::string damagedDataText(const std::string& format, const std::string& reason)
{
    return format + " data damaged: " + trimmedLibraryText(reason);
}

std::string trimmedLibraryText(std::string text)
{
    // Bytes of 0x80 and above stop the trim, so a trailing multibyte UTF-8 character is kept
    // whole.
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

namespace {

// The texts our own JPEG and bitmap readers have always given, which name no format the way
// the outside libraries' texts do (libjpeg's warnings are its own sentences).
bool isJpegOrBitmapText(const std::string& format, const std::string& line, HelperSaid kind)
{
    if (format == "JPEG") {
        // Drops the trailing 0 of "JPEG error #0", leaving "JPEG error #"; numbered then needs at
        // least one digit after it and nothing but digits.
        const std::string code = jpegErrorText(0).substr(0, jpegErrorText(0).size() - 1);
        const bool numbered =
            startsWith(line, code) && line.size() > code.size() &&
            line.find_first_not_of("0123456789", code.size()) == std::string::npos;
        // Every JPEG warning stands as it is, and the scan limit is matched by its text before the
        // number, "JPEG file has more than ".
        return kind == HelperSaid::Warning || numbered ||
               startsWith(line, scanLimitText(0).substr(0, scanLimitText(0).find('0')));
    }
    if (format != "BMP")
        return false;
    const char* const own[] = {text::kBitmapNotValid,
                               text::kStreamRead,
                               text::kRangeCheck,
                               text::kFloatDivisionByZero,
                               text::kInvalidFloatOperation,
                               text::kBitmapTooShort,
                               text::kBitmapCutShort};
    // Bitmap texts stand only when they equal one of these exactly.
    return std::find(std::begin(own), std::end(own), line) != std::end(own);
}

}  // namespace

std::string helperText(const std::string& format, const std::string& text, HelperSaid kind)
{
    const bool failure = kind == HelperSaid::Failure;
    // Prefixes built with an empty reason: "PNG error: " for a failure, "PNG data damaged: " for a
    // warning.
    const std::string own = failure ? formatErrorText(format, "") : damagedDataText(format, "");
    // The other prefix a text may start with: the data-too-short sentence for a failure, "colour
    // profile ignored: " for a warning.
    const std::string other = failure ? dataTooShortText(format) : colourProfileIgnoredText("");
    // The budget text up to and including its colon, "Photo too large:", whatever the budget; it
    // stands only for failures.
    const std::string budget = memoryBudgetText(0).substr(0, memoryBudgetText(0).find(':') + 1);
    std::string line = oneLine(text);
    // An empty line, which includes a text of nothing but blanks and control characters, gets the
    // own prefix and the bad-answer reason.
    if (line.empty())
        line = own + text::kDecoderBadAnswer;
    else if (!startsWith(line, own) && !startsWith(line, other) &&
             !(failure && startsWith(line, budget)) && !isJpegOrBitmapText(format, line, kind))
        line = own + line;
    // Any prefix added above counts toward the character limit too.
    return cutToLength(std::move(line), kHelperTextLength);
}

std::vector<std::string> countedWarnings(const std::vector<std::string>& warnings)
{
    std::vector<std::string> said;
    std::vector<int> times;
    std::unordered_map<std::string, std::size_t> index;
    for (const std::string& warning : warnings) {
        // emplace keeps the first index for a repeated warning, so the order is that of first
        // appearance: ["a", "b", "a"] gives ["a (2 times)", "b"].
        const auto [at, first] = index.emplace(warning, said.size());
        if (first) {
            said.push_back(warning);
            times.push_back(0);
        }
        ++times[at->second];
    }
    for (std::size_t i = 0; i < said.size(); ++i) {
        if (times[i] > 1)
            said[i] += " (" + std::to_string(times[i]) + " times)";
    }
    return said;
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
    // budget >> 20 rounds down to whole mebibytes: 1073741824 bytes reads 1024 MB.
    return "Photo too large: it would need more than " + std::to_string(budget >> 20) +
           " MB of memory";
}

std::string decoderStoppedText(int signal)
{
    // sigabbrev_np gives the name without its SIG prefix, such as SEGV, or null for an unknown
    // signal, which then shows as its number.
    const char* name = sigabbrev_np(signal);
    return "the decoder stopped on signal " +
           (name != nullptr ? "SIG" + std::string(name) : std::to_string(signal));
}

std::string decoderMemoryText(std::size_t limit)
{
    // As in memoryBudgetText, the limit shows in whole MB, rounded down.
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
    // rfind at position 0 only tests whether warning starts with "colour profile ignored: ".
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
    // The photo's heading and its failure text are joined by a line break.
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
    // The test is on the last byte: a message ending in ')' or '"' (below '.') gets no stop, while
    // one ending in a letter, a digit or any UTF-8 byte does, so "Disk full" becomes "Disk full.".
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.')
        return message + ".";
    return message;
}

}  // namespace druvenke
