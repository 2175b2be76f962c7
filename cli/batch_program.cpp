/*
 * Parses druvenke-batch's arguments, then prints help, the version or a usage error, or converts
 * the photos of FOLDER. A conversion fills a RunRequest from the parsed line and hands it to
 * runConversion. The photos come from selectPhotos on FOLDER and the NAMEs. A TerminalObserver
 * wraps the progress bar and afterPhoto. runBatchProgram calls occupyClosedStandardStreams before
 * anything is parsed or printed, and passes the exit status through finishStandardOutput.
 */
#include "cli/batch_program.h"

#include <cstdio>
#include <exception>
#include <string>
#include <unistd.h>

#include "cli/command_line.h"
#include "cli/interruption.h"
#include "cli/photo_selection.h"
#include "cli/progress_bar.h"
#include "cli/standard_streams.h"
#include "cli/terminal_observer.h"
#include "cli/terminal_text.h"
#include "conversion/photos/photo_formats.h"
#include "conversion/run/batch_run.h"

namespace druvenke {
namespace {

// A printf format whose one %s takes the list of photo formats, so a literal percent sign added
// here must be written as %%.
constexpr const char* kHelp =
    "Fits the photos of FOLDER into 640 x 480 and writes them as 1.jpg, 2.jpg, ... into\n"
    "FOLDER/Foto per Tarvoleni/, numbered in the order given. Without NAMEs, every photo of\n"
    "FOLDER, in the order the window lists them.\n"
    "Photos: %s, as their bytes say.\n"
    "\n"
    "  -q, --quiet      no progress bar\n"
    "  -k, --keep-going go on past a photo that fails; the later ones take the next numbers,\n"
    "                   and the photos that failed are named at the end\n"
    "  -j, --jobs N     convert on N threads (1 to 256, at most one per core; default: one\n"
    "                   per core); the results are the same bytes for any N\n"
    "  -h, --help       show this help and exit\n"
    "      --version    show the version and exit\n"
    "  --               end of options (for a FOLDER starting with \"-\")\n"
    "\n"
    "Every NAME is checked before anything is written. A photo or folder that fails is named\n"
    "on the line before the error; a damaged photo that still converts is named in a warning.\n"
    "Interrupted, it removes what it had half-written.\n"
    "Once every photo is converted, the results numbered above the run's count, which an\n"
    "earlier, longer run left, go to the Trash; a line on stderr says how many.\n"
    "\n"
    "Exit status: 0 converted, 1 a photo or folder failed (earlier results stay), 2 bad usage.\n";

int convert(const CommandLine& line, const std::function<void(int)>& afterPhoto)
{
    // The bar is drawn only when not quiet and stderr is a terminal, so a redirected stderr gets
    // no bar.
    ProgressBar progress(stderr, !line.quiet && ::isatty(STDERR_FILENO));
    TerminalObserver observer(progress, afterPhoto);
    try {
        // Installed inside the try, so a failure to set it up goes through observer.runFailed and
        // exits 1 like any failed run.
        removeInFlightFilesOnSignals();
        RunRequest request;
        request.photoFolder = line.folder;
        request.sourceFolder = line.folder;
        request.photos = selectPhotos(line.folder, line.names);
        request.jobs = line.jobs;
        request.keepGoing = line.keepGoing;
        // A run that reports failure, including one that kept going past failed photos, exits 1.
        return runConversion(request, observer) ? 0 : 1;
    } catch (const std::exception& failure) {
        // The photos named could not be taken, or the clean-up on signals not be set up:
        // reported as the run would report it.
        observer.runFailed(failure);
        return 1;
    }
}

int run(int argc, char** argv, const std::function<void(int)>& afterPhoto, const char* version)
{
    const CommandLine line = parseCommandLine(argc, argv);
    // Help and Version print to stdout and exit 0; Usage prints to stderr and exits 2; only
    // Convert falls through to the conversion.
    switch (line.action) {
    case CommandLine::Action::Help:
        std::printf("%s\n", kUsageLine);
        std::printf(kHelp, photoFormatList("or").c_str());
        return 0;
    case CommandLine::Action::Version:
        std::printf("druvenke-batch %s\n", version);
        return 0;
    case CommandLine::Action::Usage:
        // The problem can quote user text, such as a NAME or the argument of --jobs, so its
        // control characters are escaped before they reach the terminal.
        std::fprintf(stderr, "druvenke-batch: %s\n%s\n", escapeControls(line.problem).c_str(),
                     kUsageLine);
        return 2;
    case CommandLine::Action::Convert:
        break;
    }
    return convert(line, afterPhoto);
}

}  // namespace

int runBatchProgram(int argc, char** argv, const char* version,
                    const std::function<void(int)>& afterPhoto)
{
    occupyClosedStandardStreams();
    // run's status goes through finishStandardOutput, whose result is what the program exits with.
    return finishStandardOutput(run(argc, argv, afterPhoto, version));
}

}  // namespace druvenke
