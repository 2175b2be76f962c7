// A ConversionHost without a window: rows and folders are plain data, and every operation
// the run performs is written to log() as one line, in order. Every call, values included,
// notes whether it came from another thread than the one that made the host.
#pragma once

#include <atomic>
#include <functional>
#include <thread>
#include <string>
#include <utility>
#include <vector>

#include "conversion/messages/error_texts.h"
#include "conversion/run/conversion_host.h"

namespace druvenke::test {

struct Row {
    std::string name;
    bool selected;
};

class RecordingHost : public ConversionHost {
public:
    RecordingHost(std::string photoFolder, std::vector<Row> rows)
        : photoFolder_(photoFolder), listFolder_(std::move(photoFolder)), rows_(std::move(rows))
    {
    }

    std::string photoFolder_;
    std::string listFolder_;
    std::vector<Row> rows_;
    std::vector<std::string> log;
    // Called whenever the run reads the box size, i.e. just before each resize.
    std::function<void()> onBoxRead;
    // When set, ShowFolder throws this I/O error text.
    std::string showFolderError;
    // Set when any member was called from another thread than the one that made the host.
    mutable std::atomic<bool> calledFromAnotherThread{false};

    std::string lDir() const override { return noted(photoFolder_); }
    std::string listFolder() const override { return noted(listFolder_); }
    int itemCount() const override { return noted(static_cast<int>(rows_.size())); }
    std::string itemName(int i) const override { return noted(rows_.at(i).name); }
    bool itemSelected(int i) const override { return noted(rows_.at(i).selected); }
    int sKompres() const override { return noted(PreConversionSettings::sKompres()); }
    int cBit() const override { return noted(PreConversionSettings::cBit()); }
    int H() const override { return noted(ConversionHost::H()); }
    int selectedCount() const override
    {
        noted(0);
        int count = 0;
        for (const Row& row : rows_)
            count += row.selected ? 1 : 0;
        return count;
    }
    int W() const override
    {
        noted(0);
        if (onBoxRead)
            onBoxRead();
        return kBoxWidth;
    }

    void setGaugePosition(int position) override
    {
        noted(0);
        log.push_back("position " + std::to_string(position));
    }
    void setGaugeMaximum(int maximum) override
    {
        noted(0);
        log.push_back("maximum " + std::to_string(maximum));
    }
    void detachTreeNotification() override { log.push_back(noted(std::string("detach"))); }
    void repaintTree() override { log.push_back(noted(std::string("repaint"))); }
    void showMessage(const std::string& text, const std::string& caption) override
    {
        noted(0);
        log.push_back("message " + text + " | " + caption);
    }
    void openFolder(const std::string& path) override { log.push_back(noted("open " + path)); }
    void ShowFolder(const std::string& path) override
    {
        noted(0);
        log.push_back("show " + path);
        if (!showFolderError.empty())
            throw ConversionError(showFolderError);
    }
    void attachTreeNotification() override { log.push_back(noted(std::string("attach"))); }
    void photoWarning(int n, const std::string& name, const std::string& text) override
    {
        log.push_back(noted("warning " + std::to_string(n) + " " + name + ": " + text));
    }

private:
    template <typename T>
    T noted(T value) const
    {
        if (std::this_thread::get_id() != owner_)
            calledFromAnotherThread = true;
        return value;
    }

    std::thread::id owner_ = std::this_thread::get_id();
};

}  // namespace druvenke::test
