/*
 * Turns the run's reports into terminal output: runStarted resets and sizes the progress bar,
 * photoFinished advances it and then calls afterPhoto_, and each method that prints ends the bar's
 * line first. The count goes to stdout; everything else goes to stderr, names and error texts
 * through escapeControls.
 */
#include "cli/terminal_observer.h"

#include "cli/standard_streams.h"
#include "cli/terminal_text.h"
#include "conversion/messages/error_texts.h"
#include "conversion/run/completion_text.h"

namespace druvenke {
namespace {

// "2 photos were not converted: "b.jpg", "x.png"", for a run that kept going past them.
std::string failedPhotosLine(const std::vector<std::string>& names)
{
    // One name gives "1 photo was not converted: "a.jpg""; two give "2 photos were not converted:
    // "a.jpg", "b.jpg"".
    std::string line = std::to_string(names.size()) +
                       (names.size() == 1 ? " photo was" : " photos were") + " not converted: ";
    for (std::size_t i = 0; i < names.size(); ++i)
        line += (i == 0 ? "\"" : ", \"") + names[i] + "\"";
    return line;
}

}  // namespace
void TerminalObserver::runStarted(int count)
{
    // Position is set first, so setting the maximum never draws an old run's position against the
    // new count.
    progress_.setPosition(0);
    progress_.setMaximum(count);
}

void TerminalObserver::photoFinished(int n, const std::string&)
{
    progress_.setPosition(n);
    if (afterPhoto_)
        afterPhoto_(n);
}

void TerminalObserver::photoWarning(int n, const std::string& name, const std::string& text)
{
    progress_.finish();
    std::fprintf(stderr, "druvenke-batch: warning: photo %d \"%s\": %s\n", n,
                 escapeControls(name).c_str(), escapeControls(text).c_str());
}

void TerminalObserver::earlierResultsMoved(const EarlierResults& earlier)
{
    progress_.finish();
    for (const std::string& line : earlierResultsLines(earlier))
        std::fprintf(stderr, "druvenke-batch: %s\n", line.c_str());
}

void TerminalObserver::runFinished(const RunCompletion& completion, const std::string&)
{
    progress_.finish();
    std::printf("%s\n", completionLine(completion.converted).c_str());
    // Flushed before anything goes to stderr, so the count comes ahead of the failed list when
    // both share a terminal; a failed write throws here and the list is not printed.
    flushStandardOutput();
    if (!completion.failed.empty())
        std::fprintf(stderr, "druvenke-batch: %s\n",
                     escapeControls(failedPhotosLine(completion.failed)).c_str());
}

void TerminalObserver::photoFailed(const std::exception& failure)
{
    runFailed(failure);
}

void TerminalObserver::runFailed(const std::exception& failure)
{
    progress_.finish();
    // Only a PhotoFailure or FolderFailure gets a line naming what failed; any other exception
    // gets just the error text.
    if (const auto* photo = dynamic_cast<const PhotoFailure*>(&failure)) {
        std::fprintf(stderr, "druvenke-batch: photo %d \"%s\" failed:\n", photo->n(),
                     escapeControls(photo->name()).c_str());
    }
    if (const auto* folder = dynamic_cast<const FolderFailure*>(&failure)) {
        std::fprintf(stderr, "druvenke-batch: folder \"%s\":\n",
                     escapeControls(folder->folder()).c_str());
    }
    const std::string text = errorBoxText(failureText(failure));
    std::fprintf(stderr, "%s\n", escapeControls(text).c_str());
}

}  // namespace druvenke
