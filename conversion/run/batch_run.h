// The batch run behind the convert button and druvenke-batch.
#pragma once

#include <string>

#include "conversion/run/run_observer.h"
#include "conversion/run/run_request.h"

namespace druvenke {

// Makes sure the output folder of photoFolder exists, creating that one level when missing.
// Does nothing for a blank folder text. Throws a FolderFailure naming the folder when
// creation fails: folderNameTakenText when a file (or a dangling link) has its name, else
// the I/O error text.
void prepareOutputFolder(const std::string& photoFolder);

// Converts request.photos into 1.jpg, 2.jpg, ... in the output folder of request.photoFolder,
// moves the earlier results numbered above them to the Trash (trashEarlierResults), and
// reports to observer as it goes. Returns true when every photo was converted, false when the
// run failed (after observer.runFailed) or, in a run that keeps going, photos failed (after
// observer.runFinished). It fails with "Zgjidh direktorine ..." before touching anything
// when the photo folder is blank, and with resultsAsSourcesText when the photos lie in its
// own output folder; before writing anything, with outputIsPhotoFolderText when
// the output folder leads back to the photo folder, linkedOutputFolderText when it is a link
// elsewhere, anotherRunText when another run holds it (output_folder_lock.h). Hidden
// temporaries that runs killed earlier left there go first. A photo's own failure is a
// PhotoFailure naming it, also when memory ran out ("Out of memory"); results before it stay,
// nothing of it or after it does, and nothing is moved to the Trash. In a run that keeps
// going (request.keepGoing) the photo is reported by photoFailed instead, and the run goes on.
//
// Every result is on disk before it takes its name, and the folder is synced before
// runFinished: once the user is told, a power cut loses nothing.
//
// Photos are converted side by side on request.jobs threads, but everything the run reports
// or writes keeps the photos' order, and the observer is called only from the calling thread.
// Work begun on later photos is waited for before this returns. What the observer throws
// (but in runFailed) fails the run the same way; what runFailed throws leaves this function.
bool runConversion(const RunRequest& request, RunObserver& observer);

}  // namespace druvenke
