// Every user-facing error text of the conversion, and the exception that carries one.
// The texts are shown to the user exactly as they stand here; front ends add nothing but
// the error box's closing full stop (errorBoxText).
#pragma once

#include <stdexcept>
#include <string>

namespace druvenke {

// A failure of the conversion; what() is the exact text the user sees.
class ConversionError : public std::runtime_error {
public:
    explicit ConversionError(const std::string& text) : std::runtime_error(text) {}
};

namespace text {
inline constexpr const char* kFloatDivisionByZero = "Floating point division by zero";
inline constexpr const char* kInvalidFloatOperation = "Invalid floating point operation";
inline constexpr const char* kRangeCheck = "Range check error";
inline constexpr const char* kBitmapNotValid = "Bitmap image is not valid";
inline constexpr const char* kStreamRead = "Stream read error";
inline constexpr const char* kChooseFolder = "Zgjidh direktorine ...";
}  // namespace text

// The system's description of errnum, without trailing blanks, control characters and
// full stops.
std::string systemErrorText(int errnum);

// The I/O error text for an errno of a folder or write operation ("Disk full", ...).
std::string ioErrorText(int errnum);

// "JPEG error #53" and the like, numbered as libjpeg numbers its messages.
std::string jpegErrorText(int messageCode);

// "Cannot open file "path". <system text>" for a file that cannot be read.
std::string cannotOpenText(const std::string& path, int errnum);

// "Cannot create file "path". <system text>" for a file that cannot be written.
std::string cannotCreateText(const std::string& path, int errnum);

// The text an error box shows for message: a full stop is added when the message is not
// empty and its last character sorts after ".".
std::string errorBoxText(const std::string& message);

}  // namespace druvenke
