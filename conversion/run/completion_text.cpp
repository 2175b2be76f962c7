/*
 * Builds the texts a completed run shows: the count line after the "Tarvoleni : " opener, a line
 * of damaged photos capped at five names, and one line each for earlier results trashed or kept,
 * all joined into one box text by "\r\n".
 */
#include "conversion/run/completion_text.h"

#include <algorithm>

namespace druvenke {
namespace {

// A list longer than this would make the box wider than the screen; the file manager shows
// the rest.
constexpr std::size_t kMostDamagedNames = 5;

// The completion box reads "\r\n" as its line break, so each added line is placed after one.
constexpr const char* kLineBreak = "\r\n";

}  // namespace

std::string completionLine(int count)
{
    return "Konverimi mbaroi per " + std::to_string(count) + " fotografi.";
}

std::string completionText(int count)
{
    return std::string("Tarvoleni : ") + kLineBreak + completionLine(count);
}

std::string damagedPhotosText(const std::vector<std::string>& names)
{
    std::string text = "Kujdes, fotografi te demtuara: ";
    // With seven names, shown is 5: five names joined by ", ", then ", ..." for the other two.
    const std::size_t shown = std::min(names.size(), kMostDamagedNames);
    for (std::size_t i = 0; i < shown; ++i)
        text += (i == 0 ? "" : ", ") + names[i];
    if (names.size() > shown)
        text += ", ...";
    return text;
}

std::vector<std::string> earlierResultsLines(const EarlierResults& earlier)
{
    std::vector<std::string> lines;
    // A zero count adds no line, so a run with no earlier results gives an empty list.
    if (earlier.trashed > 0)
        lines.push_back(std::to_string(earlier.trashed) +
                        " fotografi te meparshme u hodhen ne kosh.");
    if (earlier.kept > 0)
        lines.push_back(std::to_string(earlier.kept) + " fotografi te meparshme mbeten ne dosje.");
    return lines;
}

std::string completionText(const RunCompletion& completion)
{
    std::string text = completionText(completion.converted);
    if (!completion.damaged.empty())
        text += kLineBreak + damagedPhotosText(completion.damaged);
    for (const std::string& line : earlierResultsLines(completion.earlier))
        text += kLineBreak + line;
    return text;
}

}  // namespace druvenke
