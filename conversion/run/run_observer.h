// What a batch run tells its front end, as events: the window turns them into its gauge and
// boxes, druvenke-batch into its progress bar and lines. All are called on the thread that
// runs the conversion, in the order they happen; what one throws ends the run as a failure.
#pragma once

#include <exception>
#include <string>

#include "conversion/run/run_completion.h"

namespace druvenke {

class RunObserver {
public:
    virtual ~RunObserver() = default;

    // The run has checked its request and begins with count photos.
    virtual void runStarted(int count) = 0;
    // Photo n (1-based, bare name) is written as a result: result n, or in a run that keeps
    // going result n less the photos that failed before it. Called in photo order.
    virtual void photoFinished(int n, const std::string& name) = 0;
    // Photo n failed in a run that keeps going (failure as runFailed's); the run goes on. Only
    // such runs report it, so a front end that never asks for one need not hear it.
    virtual void photoFailed(const std::exception& failure) { static_cast<void>(failure); }
    // Photo n was converted although its data is damaged (text is the decoder's warning:
    // "Premature end of JPEG file", ...) or its colour profile could not be used
    // (isColourProfileWarning); one call a warning, before its photoFinished.
    virtual void photoWarning(int n, const std::string& name, const std::string& text) = 0;
    // The results an earlier, longer run left were put away (or could not be).
    virtual void earlierResultsMoved(const EarlierResults& earlier) = 0;
    // Every photo is on disk, the output folder synced and readable: nothing is lost if the
    // power goes now. completion names the damaged photos and the earlier results again, and
    // the photos that failed in a run that keeps going.
    virtual void runFinished(const RunCompletion& completion, const std::string& outputFolder) = 0;
    // The run failed and stopped: results before a failed photo stay, nothing after it is
    // written. failure is a PhotoFailure naming the photo, a FolderFailure naming a folder,
    // another ConversionError, or std::bad_alloc; failureMessage gives the user's text. Called
    // inside the handler, so std::current_exception() is the failure too.
    virtual void runFailed(const std::exception& failure) = 0;
};

}  // namespace druvenke
