// The batch run's observer on a terminal: the progress bar counts the photos; warnings, the
// earlier results and failures go to stderr as "druvenke-batch: ..." lines, the completion
// message to stdout.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <utility>

#include "cli/progress_bar.h"
#include "conversion/run/run_observer.h"

namespace druvenke {

class TerminalObserver : public RunObserver {
public:
    // progress is not owned and must outlive the observer. afterPhoto, when set, is called
    // once photo n is reported.
    explicit TerminalObserver(ProgressBar& progress, std::function<void(int)> afterPhoto = {})
        : progress_(progress), afterPhoto_(std::move(afterPhoto))
    {
    }

    void runStarted(int count) override;
    void photoFinished(int n, const std::string& name) override;
    // "druvenke-batch: warning: photo n "name": text".
    void photoWarning(int n, const std::string& name, const std::string& text) override;
    // One line for each kind of earlier result there was.
    void earlierResultsMoved(const EarlierResults& earlier) override;
    // The count as the completion box says it, without the box's opening line; in a run that
    // kept going, then the failed photos on a line of stderr. Throws ConversionError
    // standardOutputFailureText when standard output takes no text.
    void runFinished(const RunCompletion& completion, const std::string& outputFolder) override;
    // Which photo or folder failed on one line, then the error text as the error box shows it.
    void runFailed(const std::exception& failure) override;
    // As runFailed; the run goes on.
    void photoFailed(const std::exception& failure) override;

private:
    ProgressBar& progress_;
    std::function<void(int)> afterPhoto_;
};

}  // namespace druvenke
