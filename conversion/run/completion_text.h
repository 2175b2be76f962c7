// What a completed run tells the user, and its texts. The window shows completionText(...) in
// its completion box; druvenke-batch prints the same lines on its own streams.
#pragma once

#include <string>
#include <vector>

#include "conversion/run/run_completion.h"

namespace druvenke {

inline constexpr const char* kCompletionCaption = "Informacion...";

// "Konverimi mbaroi per <count> fotografi.": the count, which druvenke-batch prints alone.
std::string completionLine(int count);

// "Tarvoleni : \r\n" and completionLine(count): the box's text opens with the service's name.
std::string completionText(int count);

// "Kujdes, fotografi te demtuara: cut.jpg, x.jpg": at most five names, then ", ...".
std::string damagedPhotosText(const std::vector<std::string>& names);

// One line for each kind of earlier result there was, without line breaks:
// "3 fotografi te meparshme u hodhen ne kosh." for those in the Trash,
// "2 fotografi te meparshme mbeten ne dosje." for those that stayed.
std::vector<std::string> earlierResultsLines(const EarlierResults& earlier);

// completionText(converted), then the damaged photos' line and the earlier results' lines
// where there are any, each after a "\r\n".
std::string completionText(const RunCompletion& completion);

}  // namespace druvenke
