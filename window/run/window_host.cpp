/*
 * Answers the batch run's ConversionHost calls from the window. Reads come from the run's snapshot
 * on the calling thread and touch no control. Each window operation is wrapped in a lambda and
 * passed to WindowThreadBridge::call, which runs it on the window's thread and waits for it, so
 * the lambdas' reference captures of the arguments stay valid.
 */
#include "window/run/window_host.h"

#include <algorithm>
#include <utility>

#include <QString>

#include "window/main_window.h"

namespace druvenke {

WindowHost::WindowHost(MainWindow& window, const WindowThreadBridge& bridge,
                       RunSnapshot snapshot)
    : window_(window), bridge_(bridge), snapshot_(std::move(snapshot))
{
}

std::string WindowHost::lDir() const { return snapshot_.photoFolder; }
std::string WindowHost::listFolder() const { return snapshot_.listFolder; }
int WindowHost::itemCount() const { return static_cast<int>(snapshot_.names.size()); }
// at throws std::out_of_range for an index outside the snapshot instead of reading past it.
std::string WindowHost::itemName(int i) const { return snapshot_.names.at(i); }
bool WindowHost::itemSelected(int i) const { return snapshot_.selected.at(i); }
int WindowHost::W() const { return snapshot_.W; }
int WindowHost::H() const { return snapshot_.H; }
int WindowHost::sKompres() const { return snapshot_.sKompres; }
int WindowHost::cBit() const { return snapshot_.cBit; }

int WindowHost::selectedCount() const
{
    // Counts the true flags: for selected {false, true, true} the result is 2.
    return static_cast<int>(std::count(snapshot_.selected.begin(), snapshot_.selected.end(), true));
}

void WindowHost::setGaugePosition(int position)
{
    bridge_.call([&] { window_.setGaugePosition(position); });
}

void WindowHost::setGaugeMaximum(int maximum)
{
    bridge_.call([&] { window_.setGaugeMaximum(maximum); });
}

void WindowHost::detachTreeNotification()
{
    bridge_.call([&] { window_.detachTreeNotification(); });
}

void WindowHost::repaintTree()
{
    bridge_.call([&] { window_.repaintTree(); });
}

void WindowHost::showMessage(const std::string& text, const std::string& caption)
{
    bridge_.call([&] {
        window_.showMessage(QString::fromStdString(text), QString::fromStdString(caption));
    });
}

void WindowHost::openFolder(const std::string& path)
{
    // The path's bytes go over unconverted as a QByteArray, while the message texts are decoded
    // from UTF-8 into QString.
    bridge_.call([&] { window_.openFolder(QByteArray::fromStdString(path)); });
}

void WindowHost::ShowFolder(const std::string& path)
{
    bridge_.call([&] { window_.showOutputFolder(QByteArray::fromStdString(path)); });
}

void WindowHost::attachTreeNotification()
{
    bridge_.call([&] { window_.attachTreeNotification(); });
}

}  // namespace druvenke
