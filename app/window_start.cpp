#include "app/window_start.h"

#include <cstdlib>

namespace druvenke {
namespace {

std::string variable(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Qt takes "--name" for its option "-name".
std::string asQtOption(const std::string& arg)
{
    return arg.rfind("--", 0) == 0 ? arg.substr(1) : arg;
}

bool isDisplayPlatform(const std::string& name)
{
    return name == "xcb" || name.rfind("wayland", 0) == 0;
}

// Whether every platform of a list such as "wayland;xcb" (each may carry ":options") shows
// its windows on an X11 or Wayland display. An empty list leaves the choice to Qt, which
// then picks one of those.
bool needsDisplay(const std::string& platforms)
{
    for (std::size_t start = 0;;) {
        const std::size_t end = platforms.find(';', start);
        const std::string entry = platforms.substr(start, end - start);
        const std::string name = entry.substr(0, entry.find(':'));
        if (!name.empty() && !isDisplayPlatform(name))
            return false;
        if (end == std::string::npos)
            return true;
        start = end + 1;
    }
}

}  // namespace

DisplayEnvironment displayEnvironment()
{
    return {variable("DISPLAY"), variable("WAYLAND_DISPLAY"), variable("QT_QPA_PLATFORM")};
}

WindowStart windowStart(int argc, const char* const* argv, const DisplayEnvironment& env)
{
    std::string platform = env.qpaPlatform;
    bool displayNamed = !env.display.empty() || !env.waylandDisplay.empty();
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-h" || arg == "--help")
            return WindowStart::Help;
        if (arg == "--version")
            return WindowStart::Version;
        // The two Qt options that decide whether a display is needed; the command line wins
        // over the environment, as in Qt.
        const std::string option = asQtOption(arg);
        if (option == "-platform" && i + 1 < argc)
            platform = argv[++i];
        else if (option == "-display" && i + 1 < argc)
            displayNamed = !std::string(argv[++i]).empty() || displayNamed;
    }
    return needsDisplay(platform) && !displayNamed ? WindowStart::NoDisplay : WindowStart::Open;
}

LeftOverArguments leftOverArguments(int argc, const char* const* argv)
{
    LeftOverArguments left;
    int i = 1;
    const bool marked = i < argc && std::string(argv[i]) == "--";
    if (marked)
        ++i;
    for (; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.empty())
            continue;
        if (!marked && arg[0] == '-') {
            left.unknown = arg;
            break;
        }
        left.paths.push_back(arg);
    }
    return left;
}

std::string absolutePath(const std::string& path, const std::string& workingFolder)
{
    if (path.empty() || path[0] == '/')
        return path;
    return workingFolder + (workingFolder.empty() || workingFolder.back() != '/' ? "/" : "") + path;
}

std::vector<std::string> offscreenArguments(int argc, const char* const* argv)
{
    std::vector<std::string> args{argc > 0 ? argv[0] : "druvenke", "-platform", "offscreen"};
    for (int i = 1; i < argc; ++i) {
        if (asQtOption(argv[i]) == "-platform" && i + 1 < argc)
            ++i;
        else
            args.emplace_back(argv[i]);
    }
    return args;
}

}  // namespace druvenke
