// druvenke's start: help, the version and a missing display are settled before Qt starts,
// arguments Qt does not take are refused, and no runtime-folder warning is printed.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "app/runtime_folder.h"
#include "app/window_start.h"
#include "tests/support/child_process.h"

namespace druvenke {
namespace {

using test::TempFolder;

// Points into args, which must outlive the result.
std::vector<const char*> argvOf(const std::vector<std::string>& args)
{
    // argv[0] is the program name, so a case's own arguments start at argv[1]; for example, args
    // {"-h"} give {"druvenke", "-h", nullptr}.
    std::vector<const char*> argv{"druvenke"};
    for (const std::string& arg : args)
        argv.push_back(arg.c_str());
    // The trailing null matches a real argv, where argv[argc] is null; callers pass size() - 1 as
    // argc so the null is not counted.
    argv.push_back(nullptr);
    return argv;
}

// Each case pairs a command line with the three display variables and the start windowStart should
// choose. A -platform or --platform on the command line outranks QT_QPA_PLATFORM. A ';' list opens
// if it holds offscreen, but not if it names display platforms only. With --version given before
// --help, Version is chosen.
TEST(WindowStart, DecidesFromTheArgumentsAndTheDisplayVariables)
{
    struct Case {
        std::vector<std::string> args;
        DisplayEnvironment env;  // DISPLAY, WAYLAND_DISPLAY, QT_QPA_PLATFORM
        WindowStart start;
    };
    const Case cases[] = {
        {{}, {"", "", ""}, WindowStart::NoDisplay},
        {{}, {":0", "", ""}, WindowStart::Open},
        {{}, {"", "wayland-0", ""}, WindowStart::Open},
        {{"-display", ":1"}, {"", "", ""}, WindowStart::Open},
        {{"--display", ":1"}, {"", "", "xcb"}, WindowStart::Open},
        // A platform that needs no display, from the environment or the command line.
        {{}, {"", "", "offscreen"}, WindowStart::Open},
        {{}, {"", "", "minimal:enable_fonts"}, WindowStart::Open},
        {{"-platform", "offscreen"}, {"", "", ""}, WindowStart::Open},
        {{"--platform", "vnc"}, {"", "", ""}, WindowStart::Open},
        {{}, {"", "", "wayland;offscreen"}, WindowStart::Open},  // Qt falls back to it
        // Display platforms only, or the command line naming one over the environment.
        {{}, {"", "", "xcb"}, WindowStart::NoDisplay},
        {{}, {"", "", "wayland-egl;xcb"}, WindowStart::NoDisplay},
        {{"-platform", "xcb"}, {"", "", "offscreen"}, WindowStart::NoDisplay},
        {{"-platform"}, {"", "", ""}, WindowStart::NoDisplay},  // no name: Qt's default
        {{"-style", "fusion", "--bogus"}, {":0", "", ""}, WindowStart::Open},  // left to Qt
        // Help and the version need neither.
        {{"--help"}, {"", "", ""}, WindowStart::Help},
        {{"-h"}, {":0", "", ""}, WindowStart::Help},
        {{"-style", "fusion", "--help"}, {"", "", ""}, WindowStart::Help},
        {{"--version"}, {"", "", ""}, WindowStart::Version},
        {{"--version", "--help"}, {"", "", ""}, WindowStart::Version},
    };
    for (const Case& c : cases) {
        // The trace prints the arguments and all three variables, so a failing case can be told
        // apart among the twenty.
        SCOPED_TRACE(::testing::PrintToString(c.args) + " DISPLAY=" + c.env.display +
                     " WAYLAND_DISPLAY=" + c.env.waylandDisplay +
                     " QT_QPA_PLATFORM=" + c.env.qpaPlatform);
        // c.args lives in the cases array, so the pointers argvOf returns stay valid through the
        // call.
        const std::vector<const char*> argv = argvOf(c.args);
        // argc leaves out the trailing null, so argv.data()[argc] is null, as it is in main.
        EXPECT_EQ(windowStart(static_cast<int>(argv.size()) - 1, argv.data(), c.env), c.start);
    }
}

// Every -platform/--platform pair is dropped, whatever it names, and a single "-platform
// offscreen" is put right after the program name. The other arguments, even unknown ones such as
// --bogus, keep their order.
TEST(WindowStart, OffscreenArgumentsReplaceEveryPlatform)
{
    const std::vector<std::string> args{"-platform",  "xcb",     "-style", "fusion",
                                        "--platform", "wayland", "--bogus"};
    const std::vector<const char*> argv = argvOf(args);
    EXPECT_EQ(offscreenArguments(static_cast<int>(argv.size()) - 1, argv.data()),
              (std::vector<std::string>{"druvenke", "-platform", "offscreen", "-style", "fusion",
                                        "--bogus"}));
}

// A leading "--" makes every later word a path, even "-fotot" and a second "--"; a "--" after a
// path counts as unknown instead. Otherwise the first word starting with '-' becomes the unknown
// one, and the words after it are not listed as paths. Empty words are skipped.
TEST(WindowStart, TakesThePathsQtLeaves)
{
    using Paths = std::vector<std::string>;
    struct Case {
        std::vector<std::string> args;
        Paths paths;
        std::string unknown;
    };
    const Case cases[] = {
        {{}, {}, ""},
        {{"Fotot"}, {"Fotot"}, ""},
        {{"a.jpg", "b.jpg", "c.jpg"}, {"a.jpg", "b.jpg", "c.jpg"}, ""},
        {{"--", "-fotot", "--"}, {"-fotot", "--"}, ""},
        {{"-fotot"}, {}, "-fotot"},
        {{"a", "--"}, {"a"}, "--"},
        {{"a", "-b", "c"}, {"a"}, "-b"},
        {{"", "a", ""}, {"a"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const std::vector<const char*> argv = argvOf(c.args);
        const LeftOverArguments left =
            leftOverArguments(static_cast<int>(argv.size()) - 1, argv.data());
        EXPECT_EQ(left.paths, c.paths);
        EXPECT_EQ(left.unknown, c.unknown);
    }
    // A relative path is joined to the folder with a single slash, so "/" and "a.jpg" give
    // "/a.jpg" and not "//a.jpg"; an absolute path comes back unchanged.
    EXPECT_EQ(absolutePath("Fotot", "/home/ana"), "/home/ana/Fotot");
    EXPECT_EQ(absolutePath("a.jpg", "/"), "/a.jpg");
    EXPECT_EQ(absolutePath("/media/x", "/home/ana"), "/media/x");
}

// Sets an environment variable for one scope; "unset" when value is null.
class ScopedVariable {
public:
    // Only a variable that exists is remembered; hadOld_ tells "unset" apart from "set to empty",
    // because old_ alone would be empty in both cases.
    ScopedVariable(const char* name, const char* value) : name_(name)
    {
        if (const char* old = std::getenv(name)) {
            old_ = old;
            hadOld_ = true;
        }
        set(value);
    }
    // Restores the variable as it was: the saved value if there was one, otherwise unset.
    ~ScopedVariable() { set(hadOld_ ? old_.c_str() : nullptr); }
    // Copies are deleted so that no two objects restore the same variable.
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    void set(const char* value) const
    {
        if (value)
            ::setenv(name_, value, 1);
        else
            ::unsetenv(name_);
    }

    // name_ is not copied, so the string it points to must outlive the object; every use here
    // passes a literal.
    const char* name_;
    // old_ holds its own copy of getenv's result, because the setenv call in the constructor may
    // invalidate the pointer getenv returned.
    std::string old_;
    bool hadOld_ = false;
};

// Qt's offscreen platform has warnings of its own; ours are the lines that name us.
std::string ourLines(const std::string& err)
{
    std::string lines;
    for (std::size_t at = 0; at < err.size();) {
        // end is one past the line's newline. When no newline follows, find returns npos and the
        // min clamps it to the last character, so a final unterminated line is still taken whole;
        // for err "ab", end is 2.
        const std::size_t end = std::min(err.find('\n', at), err.size() - 1) + 1;
        // compare reads at most the prefix's length, so a line shorter than the prefix simply
        // fails to match.
        if (err.compare(at, 9, "druvenke:") == 0 || err.compare(at, 6, "usage:") == 0)
            lines += err.substr(at, end - at);
        at = end;
    }
    return lines;
}

// Reads the variable back as the code under test left it; "(unset)" stands for an absent one, so
// cases can compare it with a string.
std::string runtimeVariable()
{
    const char* value = std::getenv("XDG_RUNTIME_DIR");
    return value ? value : "(unset)";
}

// XDG_RUNTIME_DIR should be pointed at $TMPDIR/runtime-USER only when that path is missing (it is
// then made with mode 0700) or is already a folder of mode 0700. A folder open to others, a
// symlink or a plain file leaves the variable as it was. An empty variable counts as unset.
TEST(RuntimeFolder, TakesOnlyAPrivateFolderOfTheUsersOwn)
{
    // The folder's name carries the effective user's login name, read from the password database.
    const std::string user = ::getpwuid(::geteuid())->pw_name;
    struct Case {
        const char* name;
        const char* variable;                        // XDG_RUNTIME_DIR before
        // prepare builds what stands at the path before the call: nothing, a private folder, a
        // loosened folder, a link or a plain file.
        void (*prepare)(const std::string& folder);  // what stands at $TMPDIR/runtime-USER
        bool taken;                                  // whether the variable then names it
        // A mode of 0 skips the check, for the link and file cases, where the path is no folder to
        // inspect.
        mode_t mode;                                 // the folder's mode after, 0 for none
    };
    const Case cases[] = {
        {"missing: made private", nullptr, [](const std::string&) {}, true, 0700},
        {"empty variable", "", [](const std::string&) {}, true, 0700},
        {"private already", nullptr, [](const std::string& f) { ::mkdir(f.c_str(), 0700); }, true,
         0700},
        {"open to others", nullptr,
         [](const std::string& f) {
             ::mkdir(f.c_str(), 0700);
             ::chmod(f.c_str(), 0755);
         },
         false, 0755},
        {"a link to a private folder", nullptr,
         [](const std::string& f) {
             ::mkdir((f + "-real").c_str(), 0700);
             ::symlink((f + "-real").c_str(), f.c_str());
         },
         false, 0},
        {"a file", nullptr, [](const std::string& f) { test::writeFileBytes(f, {'x'}); }, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh temporary folder, so one case's leftovers cannot decide the next.
        TempFolder temp;
        const std::string folder = temp.file("runtime-" + user);
        c.prepare(folder);
        // TMPDIR points at the temporary folder so the runtime folder is sought there; both
        // variables are restored in reverse order at the end of each iteration.
        const ScopedVariable tmpdir("TMPDIR", temp.path().c_str());
        const ScopedVariable runtime("XDG_RUNTIME_DIR", c.variable);

        provideRuntimeFolder();

        // The expected value is the folder if it was taken, otherwise the variable's earlier
        // value, or "(unset)" when it had none.
        EXPECT_EQ(runtimeVariable(), c.taken ? folder : c.variable ? c.variable : "(unset)");
        struct stat st {};
        if (c.mode != 0) {
            // lstat, not stat, examines a link itself; the mask 07777 drops the file-type bits and
            // keeps the permission, setuid, setgid and sticky bits.
            ASSERT_EQ(::lstat(folder.c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, c.mode);
        }
    }
    // A session's own folder is kept.
    const ScopedVariable runtime("XDG_RUNTIME_DIR", "/run/user/1000");
    // A non-empty variable must be left alone, whether or not that path exists on this machine.
    provideRuntimeFolder();
    EXPECT_EQ(runtimeVariable(), "/run/user/1000");
}

// druvenke run with nothing of a display or a Qt platform in its environment, and a home
// and temporary folder of its own.
class Druvenke : public ::testing::Test {
protected:
    // run builds the child's environment from scratch, so the display and platform variables of
    // the test's own session reach the child only when a case adds them.
    test::Outcome run(const std::vector<std::string>& args,
                      const std::vector<std::string>& extraEnvironment = {})
    {
        // HOME and TMPDIR both point into the fixture's temporary folder, so runtime-USER is made
        // there and not in the real temporary folder.
        std::vector<std::string> environment{"HOME=" + home.path(), "TMPDIR=" + home.path(),
                                             "PATH=/usr/bin:/bin", "LANG=C.UTF-8"};
        // Extra entries are appended after the base ones; nothing checks whether a name is given
        // twice.
        environment.insert(environment.end(), extraEnvironment.begin(), extraEnvironment.end());
        // The sanitizers' settings of a sanitizer build's test run.
        for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
            if (const char* value = std::getenv(name))
                environment.push_back(std::string(name) + "=" + value);
        }
        // The program comes first and the case's arguments follow, in argv order.
        std::vector<std::string> command{DRUVENKE_PROGRAM};
        command.insert(command.end(), args.begin(), args.end());
        return test::ChildProcess(command, &environment).outcome();
    }

    TempFolder home;
};

// The usage line is printed in full for help and again after an unknown argument.
const std::string kUsageLine =
    "usage: druvenke [-h|--help] [--version] [QT_OPTION...] [FOLDER | PHOTO...]\n";
const std::string kNoDisplay =
    "druvenke: no display found (DISPLAY/WAYLAND_DISPLAY not set); druvenke-batch converts "
    "without one\n";

// With no display variables, help, the version and the no-display refusal are all answered. Exit 0
// means answered, 1 means no display and 2 means bad usage. A path that does not exist is refused
// with 2 even without a display, while "/" exists and so falls through to the display check,
// giving 1.
TEST_F(Druvenke, AnswersHelpVersionAndAMissingDisplayWithoutQt)
{
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        // For --help only the start of stdout is compared, since more text follows the usage line.
        std::string outStart;  // the whole of stdout when err is not empty
        std::string err;
    };
    const Case cases[] = {
        {{"--help"}, 0, kUsageLine + "Opens the Druvenke window", ""},
        {{"-h"}, 0, kUsageLine, ""},
        {{"-platform", "xcb", "--help"}, 0, kUsageLine, ""},
        {{"--version"}, 0, "druvenke " DRUVENKE_VERSION "\n", ""},
        {{}, 1, "", kNoDisplay},
        // Qt's own options are still Qt's without a display; anything else is bad usage.
        {{"-style", "fusion", "-reverse"}, 1, "", kNoDisplay},
        {{"-platform", "xcb"}, 1, "", kNoDisplay},
        {{"--bogus"}, 2, "", "druvenke: unknown argument \"--bogus\"\n" + kUsageLine},
        {{"-reverse", "photo.jpg"}, 2, "", "druvenke: \"photo.jpg\": File not found\n"},
        {{"/"}, 1, "", kNoDisplay},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const test::Outcome outcome = run(c.args);
        EXPECT_EQ(outcome.exitCode, c.exitCode);
        EXPECT_EQ(outcome.err, c.err);
        // When stderr is expected, stdout must be empty, so outStart is then the whole of stdout.
        if (c.err.empty()) {
            EXPECT_EQ(outcome.out.substr(0, c.outStart.size()), c.outStart);
        } else {
            EXPECT_EQ(outcome.out, "");
        }
    }
}

// Offscreen comes either from the command line or from the environment.
// DRUVENKE_REPORT_FIRST_PAINT makes an opened window print "painted". Arguments Qt leaves over are
// then judged as paths or as unknown options.
TEST_F(Druvenke, OpensOnAPlatformWithoutDisplayAndRefusesWhatQtLeaves)
{
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> environment;
        int exitCode;
        std::string out;
        std::string err;
    };
    const std::vector<std::string> painted{"DRUVENKE_REPORT_FIRST_PAINT=1"};
    const std::vector<std::string> offscreen{"DRUVENKE_REPORT_FIRST_PAINT=1",
                                             "QT_QPA_PLATFORM=offscreen"};
    // With a folder named "-fotot" present, bare "-fotot" is still refused as an unknown argument
    // with the usage line, not as a missing file.
    const std::string dashed = home.file("-fotot");
    ::mkdir(dashed.c_str(), 0700);
    // A plain file that is neither a folder nor a photo is refused with exit 2 and its own
    // message.
    const std::string file = home.file("notes.txt");
    test::writeFileBytes(file, {'x'});
    const Case cases[] = {
        {{"-platform", "offscreen"}, painted, 0, "painted\n", ""},
        {{"-platform", "offscreen", "-style", "fusion", "-reverse"}, painted, 0, "painted\n", ""},
        {{}, offscreen, 0, "painted\n", ""},
        {{"-platform", "offscreen", "--bogus"},
         painted,
         2,
         "",
         "druvenke: unknown argument \"--bogus\"\n" + kUsageLine},
        {{"extra"}, offscreen, 2, "", "druvenke: \"extra\": File not found\n"},
        // FOLDER: the window opens on it; one that cannot be shown is bad usage.
        {{home.path()}, offscreen, 0, "painted\n", ""},
        {{"--", dashed}, offscreen, 0, "painted\n", ""},
        {{"-fotot"}, offscreen, 2, "", "druvenke: unknown argument \"-fotot\"\n" + kUsageLine},
        // File managers hand over every selected folder at once: the first opens.
        {{home.path(), home.path()},
         offscreen,
         0,
         "painted\n",
         "druvenke: only the folder \"" + home.path() + "\" open; the rest given is left out\n"},
        {{file}, offscreen, 2, "", "druvenke: \"" + file + "\" is neither a folder nor a photo\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args) + " " +
                     ::testing::PrintToString(c.environment));
        const test::Outcome outcome = run(c.args, c.environment);
        EXPECT_EQ(outcome.exitCode, c.exitCode);
        EXPECT_EQ(outcome.out, c.out);
        // Nothing else: in particular no "QStandardPaths: XDG_RUNTIME_DIR not set".
        EXPECT_EQ(outcome.err.find("XDG_RUNTIME_DIR"), std::string::npos) << outcome.err;
        // Only the lines naming druvenke or usage are compared, because the offscreen platform
        // writes warnings of its own.
        if (!c.err.empty()) {
            EXPECT_EQ(ourLines(outcome.err), c.err);
        }
    }
}

// PHOTO...: photos the list would show open the window, those of other folders left out with
// a note; a path that is neither a folder nor such a photo, or a folder among photos, is bad
// usage told in one line.
TEST_F(Druvenke, OpensOnPhotosAndRefusesWhatIsNoPhoto)
{
    // A holds two photos whose extensions differ in case, a hidden photo, a text file and a folder
    // named like a photo; B holds one photo, so that photos from two folders can be given
    // together.
    const std::string a = home.file("A");
    const std::string b = home.file("B");
    ::mkdir(a.c_str(), 0700);
    ::mkdir(b.c_str(), 0700);
    for (const char* name : {"A/a1.jpg", "A/a2.PNG", "A/.hidden.jpg", "A/notes.txt", "B/b.jpg"})
        test::writeFileBytes(home.file(name), {'x'});
    ::mkdir(home.file("A/folder.jpg").c_str(), 0700);
    const std::vector<std::string> offscreen{"DRUVENKE_REPORT_FIRST_PAINT=1",
                                             "QT_QPA_PLATFORM=offscreen"};
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string out;
        std::string err;
    };
    const auto neither = [](const std::string& path) {
        return "druvenke: \"" + path + "\" is neither a folder nor a photo\n";
    };
    // Photos of one folder open in any order. With photos of several folders, or with a folder
    // named like a photo, those of the first path's folder open with a note. A folder given first
    // wins over the photos after it. Hidden or non-photo files and missing paths are refused with
    // exit 2.
    const Case cases[] = {
        {{a + "/a2.PNG"}, 0, "painted\n", ""},
        {{a + "/a2.PNG", a + "/a1.jpg"}, 0, "painted\n", ""},
        {{a + "/a1.jpg", b + "/b.jpg", a + "/a2.PNG"},
         0,
         "painted\n",
         "druvenke: only the photos of \"" + a + "\" open; the rest given is left out\n"},
        {{a + "/notes.txt"}, 2, "", neither(a + "/notes.txt")},
        {{a + "/a1.jpg", a + "/.hidden.jpg"}, 2, "", neither(a + "/.hidden.jpg")},
        {{a + "/a1.jpg", a + "/gone.jpg"},
         2,
         "",
         "druvenke: \"" + a + "/gone.jpg\": File not found\n"},
        {{a + "/a1.jpg", a + "/folder.jpg"},
         0,
         "painted\n",
         "druvenke: only the photos of \"" + a + "\" open; the rest given is left out\n"},
        {{a, a + "/a1.jpg"},
         0,
         "painted\n",
         "druvenke: only the folder \"" + a + "\" open; the rest given is left out\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const test::Outcome outcome = run(c.args, offscreen);
        EXPECT_EQ(outcome.exitCode, c.exitCode);
        EXPECT_EQ(outcome.out, c.out);
        EXPECT_EQ(ourLines(outcome.err), c.err);
        // On a refusal the whole of stderr must equal the expected line, not just the lines
        // ourLines keeps.
        if (c.exitCode != 0) {
            EXPECT_EQ(outcome.err, c.err);
        }
    }
}

}  // namespace
}  // namespace druvenke
