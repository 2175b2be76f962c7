// The batch run behind the convert button, and its output folder check. Both talk to their
// front end only through ConversionHost: any ConversionError (with the text the user sees)
// leaves at once; photos converted before it stay, nothing of the failing photo does. A
// photo's own failure is a PhotoFailure naming it, also when memory ran out ("Out of memory").
#pragma once

#include <string>

#include "conversion/conversion_host.h"

namespace druvenke {

// "Tarvoleni : \r\nKonverimi mbaroi per <count> fotografi."
std::string completionText(int count);
inline constexpr const char* kCompletionCaption = "Informacion...";

// Makes sure the output folder of host.lDir() exists, creating that one level when missing.
// Does nothing for a blank folder text. Throws the I/O error text when creation fails.
void btTestClick(const ConversionHost& host);

// Converts the selected rows into 1.jpg, 2.jpg, ... in the output folder, then reports,
// opens the output folder and points the list at it. Throws "Zgjidh direktorine ..." before
// touching anything when the photo folder is blank, and outputIsPhotoFolderText before
// writing anything when the output folder leads back to the photo folder.
void btKonvertClick(ConversionHost& host);

}  // namespace druvenke
