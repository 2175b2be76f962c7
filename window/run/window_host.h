// The window as the batch run's host. Values come from a snapshot taken when the run
// started; every operation is carried out on the window's thread through the bridge, in the
// run's order, and what it throws there (ShowFolder's I/O error) is thrown again here.
#pragma once

#include "conversion/run/conversion_host.h"
#include "window/run/run_snapshot.h"
#include "window/run/window_thread_bridge.h"

namespace druvenke {

class MainWindow;

class WindowHost : public ConversionHost {
public:
    // window and bridge must outlive the host.
    WindowHost(MainWindow& window, const WindowThreadBridge& bridge, RunSnapshot snapshot);

    std::string lDir() const override;
    std::string listFolder() const override;
    int itemCount() const override;
    std::string itemName(int i) const override;
    bool itemSelected(int i) const override;
    int selectedCount() const override;
    int W() const override;
    int H() const override;
    int sKompres() const override;
    int cBit() const override;

    void setGaugePosition(int position) override;
    void setGaugeMaximum(int maximum) override;
    void detachTreeNotification() override;
    void repaintTree() override;
    void showMessage(const std::string& text, const std::string& caption) override;
    void openFolder(const std::string& path) override;
    void ShowFolder(const std::string& path) override;
    void attachTreeNotification() override;

private:
    MainWindow& window_;
    const WindowThreadBridge& bridge_;
    const RunSnapshot snapshot_;
};

}  // namespace druvenke
