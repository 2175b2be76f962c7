// What druvenke makes of its arguments and environment before Qt is started: help, the
// version, or the window, which needs a display unless a platform that needs none is asked
// for. Reads no Qt, so it can decide before Qt would abort for want of a display.
#pragma once

#include <string>
#include <vector>

namespace druvenke {

// The environment variables that say where the window would appear.
struct DisplayEnvironment {
    std::string display;         // DISPLAY
    std::string waylandDisplay;  // WAYLAND_DISPLAY
    std::string qpaPlatform;     // QT_QPA_PLATFORM
};

// The environment of this process.
DisplayEnvironment displayEnvironment();

enum class WindowStart { Open, Help, Version, NoDisplay };

// -h/--help or --version, whichever comes first, wins. Otherwise the window opens, unless it
// would need a display and none is given: no platform is named (by -platform NAME, else
// QT_QPA_PLATFORM), or each platform named is an X11 or Wayland one, and DISPLAY,
// WAYLAND_DISPLAY and -display are all unset. Any other argument (FOLDER included) is left to
// Qt, and what Qt leaves to leftOverArguments.
WindowStart windowStart(int argc, const char* const* argv, const DisplayEnvironment& env);

// The arguments for letting Qt read its options without a display: argv without any
// "-platform NAME", with "-platform offscreen" after the program's name. What Qt leaves of
// them is no option of Qt's.
std::vector<std::string> offscreenArguments(int argc, const char* const* argv);

// What is left of the arguments once Qt has taken its own options: the paths to open with (a
// FOLDER or PHOTO..., told apart by the file system later; "--" before them lets them start
// with "-"), and the first argument that is no path. Empty arguments are passed over.
struct LeftOverArguments {
    std::vector<std::string> paths;  // as given
    std::string unknown;             // "" when every argument was taken
};
LeftOverArguments leftOverArguments(int argc, const char* const* argv);

// A FOLDER or PHOTO path made absolute against the working folder, as bytes; "." and ".."
// stay for the file system to resolve.
std::string absolutePath(const std::string& path, const std::string& workingFolder);

inline constexpr const char* kNoDisplayText =
    "druvenke: no display found (DISPLAY/WAYLAND_DISPLAY not set); druvenke-batch converts "
    "without one";

inline constexpr const char* kWindowUsageLine =
    "usage: druvenke [-h|--help] [--version] [QT_OPTION...] [FOLDER | PHOTO...]";

}  // namespace druvenke
