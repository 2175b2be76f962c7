// The main window's form, as a designer's form file would make it: every control with its form
// name as objectName, its place, size, font and colours, laid out in the window. The folder
// tree and the file list side by side above the sky-blue bottom area with the links, the
// banner, the convert button, the hidden settings the conversion reads and the status bar.
// It holds no behaviour: the window connects the controls to its handlers.
#pragma once

#include <QSize>

class QComboBox;
class QGroupBox;
class QLabel;
class QStatusBar;
class QWidget;

namespace druvenke {

class Banner;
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

class MainWindowForm {
public:
    // The client size as laid out (96 dpi pixels).
    static constexpr QSize kClientSize{584, 412};

    // Gives window the form's name, caption and font, then makes the controls in it and lays
    // them out. Once, before the window is shown.
    void setupUi(QWidget& window);

    // The banner keeps to the bottom area's right edge, the status bar to its bottom edge; the
    // rest keeps its distance from the top-left corner. For each resize of the bottom area.
    void placeBottomArea() const;

    // The controls, in the order the form declares them, each with its form name (its
    // objectName): the one table from form name to member. The window itself is
    // "TImgConvertJPG".
    QWidget* bottomPanel = nullptr;               // "Panel1"
    QLabel* qualityLabel = nullptr;               // "Label9"
    QLabel* bitDepthLabel = nullptr;              // "Label10"
    QLabel* percentLabel = nullptr;               // "Label11"
    QGroupBox* resolutionBox = nullptr;           // "GroupBox2"
    QLabel* timesLabel = nullptr;                 // "Label4"
    SpinEdit* boxWidth = nullptr;                 // "W"
    SpinEdit* boxHeight = nullptr;                // "H"
    SpinEdit* quality = nullptr;                  // "sKompres"
    QComboBox* bitDepth = nullptr;                // "cBit"
    OutlookSplitter* splitter = nullptr;          // "JvOutlookSplitter1"
    QStatusBar* statusBar = nullptr;              // "stBar"
    StatusPane* countPane = nullptr;              // "lSelektuar"
    StatusPane* folderPane = nullptr;             // "lDir"
    Gauge* gauge = nullptr;                       // "G"
    Banner* banner = nullptr;                     // "Image1"
    GlyphButton* convertButton = nullptr;         // "btkonvert"
    RecessedLabel* informFriendsLabel = nullptr;  // "RzLabel1"
    LinkLabel* serviceLink = nullptr;             // "RzURLLabel1"
    RecessedLabel* thanksLabel = nullptr;         // "RzLabel2"
    LinkLabel* statusBarLink = nullptr;           // "RzURLLabel2"
    LinkLabel* creditLink = nullptr;              // "RzURLLabel3"
    QWidget* treePanel = nullptr;                 // "Panel2"
    RecessedLabel* treeTitle = nullptr;           // "RzLabel4"
    FolderTree* folderTree = nullptr;             // "Dir"
    QWidget* listPanel = nullptr;                 // "Panel3"
    RecessedLabel* listTitle = nullptr;           // "RzLabel3"
    FileList* fileList = nullptr;                 // "ListF"
    QLabel* ctrlClickHint = nullptr;              // "RzLabel5"

    // The status bar's panes and its size grip, which the form has no names for.
    QWidget* statusPanes = nullptr;
    SizeGripStrip* sizeGrip = nullptr;

private:
    void buildUpperAreas();
    void buildBottomArea(QWidget& window);
    void buildHiddenSettings();
    void buildStatusBar();
    void layOut(QWidget& window) const;
};

}  // namespace druvenke
