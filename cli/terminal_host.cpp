/*
 * Terminal output of the host: each method that prints ends the progress bar's line first, so text
 * never follows the bar on its line. showMessage flushes stdout at once, so a failed write throws
 * there. ShowFolder lists the folder only for its failure and discards the list.
 */
#include "cli/terminal_host.h"

#include "cli/standard_streams.h"
#include "cli/terminal_text.h"
#include "conversion/messages/error_texts.h"
#include "conversion/photos/photo_listing.h"

namespace druvenke {

void TerminalHost::showMessage(const std::string& text, const std::string&)
{
    progress_.finish();
    std::string lines = text;
    // Each "\r\n" becomes "\n"; the search starts again from the beginning after every
    // replacement.
    for (std::size_t at; (at = lines.find("\r\n")) != std::string::npos;)
        lines.replace(at, 2, "\n");
    std::fputs(lines.c_str(), stdout);
    std::fputc('\n', stdout);
    flushStandardOutput();
}

void TerminalHost::showCompletion(const RunCompletion& completion)
{
    showMessage(completionText(completion.converted), kCompletionCaption);
    for (const std::string& line : earlierResultsLines(completion.earlier))
        std::fprintf(stderr, "druvenke-batch: %s\n", line.c_str());
}

void TerminalHost::ShowFolder(const std::string& path)
{
    try {
        listPhotos(path);
    } catch (const ConversionError& failure) {
        throw FolderFailure(path, failure.what());
    }
}

void TerminalHost::photoWarning(int n, const std::string& name, const std::string& text)
{
    progress_.finish();
    std::fprintf(stderr, "druvenke-batch: warning: photo %d \"%s\": %s\n", n,
                 escapeControls(name).c_str(), escapeControls(text).c_str());
}

}  // namespace druvenke
