#include "cli/terminal_observer.h"

#include "cli/standard_streams.h"
#include "cli/terminal_text.h"
#include "conversion/messages/error_texts.h"
#include "conversion/run/completion_text.h"

namespace druvenke {
void TerminalObserver::runStarted(int count)
{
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
    std::string lines = completionText(completion.converted);
    for (std::size_t at; (at = lines.find("\r\n")) != std::string::npos;)
        lines.replace(at, 2, "\n");
    std::fputs(lines.c_str(), stdout);
    std::fputc('\n', stdout);
    flushStandardOutput();
}

void TerminalObserver::runFailed(const std::exception& failure)
{
    progress_.finish();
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
