// The program's one window: the folder tree and the file list side by side above the bottom
// area with the links, the banner, the convert button and the status bar; the hidden
// settings the conversion reads. Every control carries its name as objectName.
//
// Handlers run through the error guard: what they throw is shown in the error box. A run
// (btKonvertClick) goes on a worker thread; meanwhile runInProgress() is true, the window
// takes no input and refuses to close, and the tree's announcements must not move the list.
//
// The browsing: the tree's announcements (DirChange) and the first show (FormShow) point the
// list at the selected node's folder and put its path into lDir; the list's announcements
// (ListFChange) and mouse releases (ListFMouseUp) bring the count pane and the button up to
// date. Before the first show the list reads the working directory.
#pragma once

#include <functional>
#include <memory>

#include <QString>
#include <QWidget>

#include "window/run_snapshot.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QStatusBar;

namespace druvenke {

class Banner;
class ConversionRun;
class FileList;
class FolderTree;
class Gauge;
class GlyphButton;
class LinkLabel;
class OutlookSplitter;
class RecessedLabel;
class SizeGripStrip;
class SpinEdit;
class StatusPane;

class TImgConvertJPG : public QWidget {
    Q_OBJECT
public:
    // The client size as laid out and the smallest window, frame included (96 dpi pixels).
    static constexpr QSize kLaidOutClient{584, 412};
    static constexpr QSize kMinimumFrame{600, 450};

    explicit TImgConvertJPG(QWidget* parent = nullptr);
    ~TImgConvertJPG() override;

    // Handlers.
    void btKonvertClick();
    void DirChange();
    void btTestClick();
    void FormShow();
    void ListFChange();
    void ListFMouseUp();
    void Image1Click();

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
    // A modal information box; "\r\n" in text breaks the line.
    void showMessage(const QString& text, const QString& caption);
    void openFolder(const QString& path);
    // Points the file list at path (throws ConversionError when it cannot be entered).
    void ShowFolder(const QString& path);

    // The folder the list shows (the run's source folder).
    QString listFolder() const;
    // True while a run goes on: the tree's announcements must then run nothing.
    bool runInProgress() const;
    // False between a run's detach and re-attach of the tree's notification.
    bool treeNotificationAttached() const { return treeNotificationAttached_; }
    // Whether a tree announcement may run DirChange now: attached, and no run going on.
    bool treeMovesList() const { return treeNotificationAttached_ && !runInProgress(); }

    // The values a run reads, taken now.
    RunSnapshot snapshot() const;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildUpperAreas();
    void buildBottomArea();
    void buildHiddenSettings();
    void buildStatusBar();
    void placeBottomArea();
    void adoptFrame();
    void firstShow();
    void centre();
    void focusFirstControl();
    void runFinished(std::exception_ptr error);
    void readWorkingDirectory();
    void folderUpdate();
    void selectionRefresh();

    // The controls, in the order the window declares them.
    QWidget* Panel1_ = nullptr;
    QLabel* Label9_ = nullptr;
    QLabel* Label10_ = nullptr;
    QLabel* Label11_ = nullptr;
    QGroupBox* GroupBox2_ = nullptr;
    QLabel* Label4_ = nullptr;
    SpinEdit* W_ = nullptr;
    SpinEdit* H_ = nullptr;
    SpinEdit* sKompres_ = nullptr;
    QComboBox* cBit_ = nullptr;
    OutlookSplitter* JvOutlookSplitter1_ = nullptr;
    QStatusBar* stBar_ = nullptr;
    StatusPane* lSelektuar_ = nullptr;
    StatusPane* lDir_ = nullptr;
    Gauge* G_ = nullptr;
    Banner* Image1_ = nullptr;
    GlyphButton* btkonvert_ = nullptr;
    RecessedLabel* RzLabel1_ = nullptr;
    LinkLabel* RzURLLabel1_ = nullptr;
    RecessedLabel* RzLabel2_ = nullptr;
    LinkLabel* RzURLLabel2_ = nullptr;
    LinkLabel* RzURLLabel3_ = nullptr;
    QWidget* Panel2_ = nullptr;
    RecessedLabel* RzLabel4_ = nullptr;
    FolderTree* Dir_ = nullptr;
    QWidget* Panel3_ = nullptr;
    RecessedLabel* RzLabel3_ = nullptr;
    FileList* ListF_ = nullptr;
    QLabel* RzLabel5_ = nullptr;

    QWidget* statusPanes_ = nullptr;
    SizeGripStrip* sizeGrip_ = nullptr;
    bool treeNotificationAttached_ = true;
    bool shown_ = false;
    bool frameAdopted_ = false;
    QSize openingSize_;
    std::unique_ptr<ConversionRun> run_;
};

}  // namespace druvenke
