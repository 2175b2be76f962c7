// The program's one window and its behaviour: its form (main_window_form.h: the folder tree
// and the file list side by side above the bottom area with the links, the banner, the convert
// button and the status bar; the hidden settings the conversion reads) connected to the
// handlers here. Every control keeps its form name as objectName.
//
// Handlers run through the error guard: what they throw is shown in the error box. A run
// (convertSelected) goes on a worker thread; meanwhile runInProgress() is true, the window
// takes no input and refuses to close, and the tree's announcements must not move the list.
//
// The browsing: every cause that may move the list (the tree's announcements, a click on a
// node, F5 in the list, a change in the list's folder, the window made and first shown, a
// folder from outside, a run's output folder) goes through the ListMover, which does what
// ListFollow decides for it: mostly, point the list at the selected node's folder and put its
// path into the folder pane. The list's announcements and mouse releases
// (refreshSelectionCount) bring the count pane and the button up to date. A folder given from
// outside (druvenke FOLDER, a drop of folders or photos) is picked as a click on its node would
// pick it (pickFolder). The window fits the screen it is on (window_fit.h).
#pragma once

#include <functional>
#include <memory>

#include <QPointer>
#include <QString>
#include <QWidget>

#include "window/browsing/list_follow.h"
#include "window/main_window_form.h"
#include "window/run/run_snapshot.h"
#include "window/window_fit.h"

class QUrl;

namespace druvenke {

class ConversionRun;
class FilePreview;
class ListMover;

class MainWindow : public QWidget {
    Q_OBJECT
public:
    // The client size as laid out and the smallest window, frame included (96 dpi pixels); on
    // a screen with less room, the smallest window is the room and the window opens in it.
    static constexpr QSize kLaidOutClient = MainWindowForm::kClientSize;
    static constexpr QSize kMinimumFrame{600, 450};

    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // Handlers.
    void convertSelected();
    // Moves the list, or not, for cause (the errors in the error box).
    void follow(FollowCause cause);
    // Makes the photo folder's output folder, as a run does first.
    void prepareOutputFolder();
    void refreshSelectionCount();
    // A way in from outside (druvenke FOLDER, a drop): picks the tree's node of folder (the
    // file system's bytes) and points the list at it, as a click on the node would, then
    // selects the photos named there. Shows the error box when no node leads there or the
    // folder cannot be read; does nothing during a run.
    void pickFolder(const QByteArray& folder, const QList<QByteArray>& photos = {});

    void openServicePage();
    // The error box for a web address the desktop could not open.
    void tellAddressNotOpened(const QUrl& address);

    // Runs handler through the error guard, with this window as the error box's owner.
    void guarded(const std::function<void()>& handler);

    // What a run does to the window; on the window's thread only.
    void setGaugePosition(int position);
    void setGaugeMaximum(int maximum);
    // Detaching also brings the tree up to date with the run's new output folder, so that
    // its later refresh cannot take the list back from the output folder.
    void detachTreeNotification();
    void attachTreeNotification();
    void repaintTree();
    // A modal information box; "\r\n" in text breaks the line. The run looks busy no more.
    void showMessage(const QString& text, const QString& caption);
    // Asks the desktop to open the folder of path, the file system's bytes; when it cannot,
    // the error box says so.
    void openFolder(const QByteArray& path);
    // Points the file list at the run's output folder path, reading it anew when the list
    // showed it already and the run put some of its files away (throws ConversionError when
    // it cannot be entered). The list then stays there until the user picks a folder or asks
    // for a refresh.
    void showOutputFolder(const QByteArray& path);

    // The folder the list shows (the run's source folder).
    QString listFolder() const;
    // True while a run goes on: the tree's announcements must then run nothing.
    bool runInProgress() const;
    // False between a run's detach and re-attach of the tree's notification.
    bool treeNotificationAttached() const { return treeNotificationAttached_; }
    // Whether a tree announcement may move the list now: attached, and no run going on.
    bool treeMovesList() const { return treeNotificationAttached_ && !runInProgress(); }

    // The values a run reads, taken now.
    RunSnapshot snapshot() const;

protected:
    void showEvent(QShowEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void connectControls();
    void firstShow();
    void focusFirstControl();
    void runFinished(std::exception_ptr error);
    void returnFocus();
    void readWorkingDirectory();
    void moveListFor(FollowCause cause, const QByteArray& runOutput = {});
    void moveListQuietly(FollowCause cause);
    void showSelectionCount();
    void showRunning(bool running);

    MainWindowForm form_;
    WindowFit fit_{*this, kLaidOutClient, kMinimumFrame};
    FilePreview* filePreview_ = nullptr;  // the list's preview tooltip, no form name
    std::unique_ptr<ListMover> listMover_;
    // The control that had the focus when the run started, to have it again after.
    QPointer<QWidget> focusBeforeRun_;
    bool treeNotificationAttached_ = true;
    // The busy cursor and the button held down, from the click to the run's first box.
    bool showingRun_ = false;
    bool shown_ = false;
    std::unique_ptr<ConversionRun> run_;
};

}  // namespace druvenke
