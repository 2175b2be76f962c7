// The batch run behind the convert button, and its output folder check. Both talk to their
// front end only through ConversionHost: any ConversionError (with the text the user sees)
// leaves at once; photos converted before it stay, nothing of the failing photo does, and
// nothing is moved to the Trash. A photo's own failure is a PhotoFailure naming it, also when
// memory ran out ("Out of memory").
#pragma once

#include <string>

#include "conversion/run/conversion_host.h"

namespace druvenke {

// Makes sure the output folder of host.lDir() exists, creating that one level when missing.
// Does nothing for a blank folder text. Throws a FolderFailure naming the folder when
// creation fails: folderNameTakenText when a file (or a dangling link) has its name, else
// the I/O error text.
void btTestClick(const ConversionHost& host);

// Asks a run to use one thread per processor core.
inline constexpr int kAllCores = 0;

// Converts the selected rows into 1.jpg, 2.jpg, ... in the output folder, moves the earlier
// results numbered above them to the Trash (trashEarlierResults), then reports (naming the
// damaged photos and the earlier results), opens the output folder and points the list at
// it. Throws "Zgjidh direktorine ..." before touching anything when the photo folder is
// blank; before writing anything, outputIsPhotoFolderText when the output folder leads back to
// the photo folder, linkedOutputFolderText when it is a link elsewhere, anotherRunText when
// another run holds it (output_folder_lock.h). Hidden temporaries that runs killed earlier left there go first.
//
// Every result is on disk before it takes its name, and the folder is synced before the
// completion message: once the user is told, a power cut loses nothing.
//
// Photos are converted side by side on `jobs` threads (1: on the calling thread alone), but
// everything the run shows or writes keeps list order: results are written as 1.jpg, 2.jpg,
// ... in turn, the gauge moves after each row in turn, damaged photos are reported in turn,
// and the host is called only from the calling thread. When photo k fails, results 1 to k-1
// are written and nothing later is written or left behind; work begun on later photos is
// waited for before this returns.
void btKonvertClick(ConversionHost& host, int jobs = kAllCores);

}  // namespace druvenke
