// The batch run's host for a terminal: the rows are given names of one folder, all selected;
// the gauge is a progress bar; the completion message goes to stdout. There is no tree and no
// file manager: those operations do nothing. ShowFolder reads the folder as the window's list
// would, so that an output folder which cannot be entered fails here as it does there (as a
// FolderFailure naming it).
#pragma once

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "cli/progress_bar.h"
#include "conversion/run/conversion_host.h"

namespace druvenke {

class TerminalHost : public ConversionHost {
public:
    // progress is not owned and must outlive the host.
    TerminalHost(std::string folder, std::vector<std::string> names, ProgressBar& progress)
        : folder_(std::move(folder)), names_(std::move(names)), progress_(progress) {}

    std::string lDir() const override { return folder_; }
    std::string listFolder() const override { return folder_; }
    int itemCount() const override { return static_cast<int>(names_.size()); }
    std::string itemName(int i) const override { return names_.at(static_cast<std::size_t>(i)); }
    bool itemSelected(int) const override { return true; }
    int selectedCount() const override { return itemCount(); }

    void setGaugePosition(int position) override { progress_.setPosition(position); }
    void setGaugeMaximum(int maximum) override { progress_.setMaximum(maximum); }
    void detachTreeNotification() override {}
    void repaintTree() override {}
    // Prints text with its "\r\n" as a plain newline; the caption has no place on a terminal.
    // Throws ConversionError standardOutputFailureText when standard output takes no text.
    void showMessage(const std::string& text, const std::string& caption) override;
    // The count on stdout as the completion box says it; each earlier-results line as
    // "druvenke-batch: <line>" on stderr. Damaged photos were named in their warnings.
    void showCompletion(const RunCompletion& completion) override;
    void openFolder(const std::string&) override {}
    void ShowFolder(const std::string& path) override;
    void attachTreeNotification() override {}
    // "druvenke-batch: warning: photo n "name": text" on stderr.
    void photoWarning(int n, const std::string& name, const std::string& text) override;

private:
    std::string folder_;
    std::vector<std::string> names_;
    ProgressBar& progress_;
};

}  // namespace druvenke
