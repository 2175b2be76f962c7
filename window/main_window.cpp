#include "window/main_window.h"

#include <cerrno>
#include <utility>

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QStatusBar>
#include <QVBoxLayout>
#include <QWindow>

#include "conversion/files/path_forms.h"
#include "conversion/messages/error_texts.h"
#include "conversion/run/batch_run.h"
#include "window/accessibility/window_accessibility.h"
#include "window/browsing/enterable_folder.h"
#include "window/browsing/file_list.h"
#include "window/browsing/file_preview.h"
#include "window/browsing/folder_tree.h"
#include "window/colours.h"
#include "window/desktop_url.h"
#include "window/dropped_paths.h"
#include "window/error_guard.h"
#include "window/run/conversion_run.h"
#include "window/widgets/banner.h"
#include "window/widgets/gauge.h"
#include "window/widgets/glyph_button.h"
#include "window/widgets/link_label.h"
#include "window/widgets/outlook_splitter.h"
#include "window/widgets/recessed_label.h"
#include "window/widgets/size_grip_strip.h"
#include "window/widgets/spin_edit.h"
#include "window/widgets/status_pane.h"
#include "window/window_centring.h"
#include "window/window_font.h"
#include "window/window_resources.h"
#include "window/window_texts.h"

namespace druvenke {
namespace {

constexpr int kBottomHeight = 116;
constexpr int kLeftWidth = 229;
constexpr int kTitleHeight = 13;
constexpr QSize kBanner{257, 97};
constexpr int kStatusHeight = 19;
constexpr int kGaugeWidth = 129;

// text as a tooltip shows it, literally: Qt shows a tooltip that might be rich text as rich
// text, so it goes escaped into a paragraph that keeps its blanks, and a folder named
// "<b>x</b>" shows as it is named.
QString plainToolTip(const QString& text)
{
    return QStringLiteral("<p style=\"white-space:pre\">") + text.toHtmlEscaped() +
           QStringLiteral("</p>");
}

// A "\r" breaks a caption's line.
QString shown(const char* text)
{
    return QString::fromUtf8(text).replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

template <typename T>
T* named(T* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

template <typename Label = QLabel>
Label* labelAt(QWidget* parent, const char* name, const char* text, QPoint at)
{
    auto* label = named(new Label(shown(text), parent), name);
    label->move(at);
    label->adjustSize();
    return label;
}

// Text on the bottom area's sky blue is drawn in colours chosen for it: the palette's would
// follow the desktop theme and, under a dark one, turn light on the fixed light background.
void setFixedTextColours(QWidget* widget, const QColor& text)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Light, colours::kWhite);
    palette.setColor(QPalette::Dark, colours::kButtonShadow);
    widget->setPalette(palette);
}

LinkLabel* linkAt(QWidget* parent, const char* name, const QString& caption, const QString& address,
                  QPoint at)
{
    auto* link = named(new LinkLabel(caption, address, parent), name);
    link->move(at);
    link->adjustSize();
    return link;
}

// One upper area: its recessed title along the top, the filling control below.
QWidget* upperArea(const char* name, RecessedLabel* title, QWidget* filling)
{
    auto* area = named(new QWidget, name);
    title->setParent(area);
    title->setAlignment(Qt::AlignCenter);
    title->setFixedHeight(kTitleHeight);
    filling->setAccessibleName(title->text());
    auto* layout = new QVBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(title);
    layout->addWidget(filling, 1);
    return area;
}

}  // namespace

MainWindow::MainWindow(QWidget* parent) : QWidget(parent)
{
    installWindowAccessibility();
    setObjectName(QStringLiteral("TImgConvertJPG"));
    setWindowTitle(QString::fromUtf8(texts::kCaption));
    setFont(windowFont());
    initWindowResources();
    run_ = std::make_unique<ConversionRun>(
        *this, [this](std::exception_ptr error) { runFinished(error); });

    buildUpperAreas();
    buildBottomArea();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(splitter_, 1);
    layout->addWidget(bottomPanel_);

    // The links and the banner come after the list, so the first focus and the order of the
    // button, the tree and the list stay as they were. The status bar's 3-pixel link is no
    // stop: its focus would show nowhere.
    for (auto [from, to] : {std::pair<QWidget*, QWidget*>{convertButton_, folderTree_},
                            {folderTree_, fileList_},
                            {fileList_, serviceLink_},
                            {serviceLink_, creditLink_},
                            {creditLink_, banner_}})
        setTabOrder(from, to);
    readWorkingDirectory();

    // Folders and photos dragged from a file manager open here.
    setAcceptDrops(true);
    setMinimumSize(minimumFrame());
    openingSize_ = kLaidOutClient.expandedTo(minimumSize()).boundedTo(screenRoom());
    resize(openingSize_);
}

MainWindow::~MainWindow()
{
    // Joins a run still going while the controls it works on exist.
    run_.reset();
}

void MainWindow::buildUpperAreas()
{
    folderTree_ = new FolderTree;
    fileList_ = new FileList;
    filePreview_ = new FilePreview(*fileList_, [this] { return run_ && run_->inProgress(); });
    connect(folderTree_, &FolderTree::changed, this, &MainWindow::follow);
    // The tree announces no click on the node selected already, yet it is the user's pick.
    connect(folderTree_, &QTreeWidget::itemClicked, this,
            [this] { follow(FollowCause::NodeClicked); });
    connect(fileList_, &FileList::changed, this, [this] { refreshSelectionCount(); });
    connect(fileList_, &FileList::mouseReleased, this, [this] { refreshSelectionCount(); });
    // The list follows its folder, but not while a run reads it.
    fileList_->setHeld([this] { return runInProgress(); });
    connect(fileList_, &FileList::refreshAsked, this,
            [this] { follow(FollowCause::ListRefreshAsked); });
    // Every change of the selection, also those the list does not announce (Ctrl+A,
    // Ctrl+Space, Shift+arrows), so that the count and the button never lag behind.
    connect(fileList_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { refreshSelectionCount(); });
    treeTitle_ = named(new RecessedLabel(QString::fromUtf8(texts::kTreeTitle)), "RzLabel4");
    listTitle_ = named(new RecessedLabel(QString::fromUtf8(texts::kListTitle)), "RzLabel3");
    treePanel_ = upperArea("Panel2", treeTitle_, folderTree_);
    listPanel_ = upperArea("Panel3", listTitle_, fileList_);

    splitter_ = named(new OutlookSplitter, "JvOutlookSplitter1");
    splitter_->addWidget(treePanel_);
    splitter_->addWidget(listPanel_);
    // The left area keeps its width; the right one takes every change.
    splitter_->setStretchFactor(0, 0);
    splitter_->setStretchFactor(1, 1);
    splitter_->setSizes(
        {kLeftWidth, kLaidOutClient.width() - kLeftWidth - splitter_->handleWidth()});
}

void MainWindow::buildBottomArea()
{
    // A child from the start, so its labels size themselves in the window font.
    bottomPanel_ = named(new QWidget(this), "Panel1");
    bottomPanel_->setFixedHeight(kBottomHeight);
    QPalette sky = bottomPanel_->palette();
    sky.setColor(QPalette::Window, colours::kSkyBlue);
    bottomPanel_->setPalette(sky);
    bottomPanel_->setAutoFillBackground(true);
    bottomPanel_->installEventFilter(this);

    // Beneath everything: the labels at its left may reach over its edge.
    banner_ =
        named(new Banner(QPixmap(QStringLiteral(":/pictures/banner.png")), bottomPanel_), "Image1");
    banner_->setAccessibleName(QString::fromUtf8(texts::kBannerName));
    connect(banner_, &Banner::clicked, this, [this] { openServicePage(); });

    informFriendsLabel_ =
        labelAt<RecessedLabel>(bottomPanel_, "RzLabel1", texts::kInformFriends, {5, 6});
    setFixedTextColours(informFriendsLabel_, colours::kBlack);
    serviceLink_ = linkAt(bottomPanel_, "RzURLLabel1", QString::fromUtf8(texts::kServiceAddress),
                          QString(), {5, 22});
    thanksLabel_ = labelAt<RecessedLabel>(bottomPanel_, "RzLabel2", texts::kThanks, {5, 39});
    setFixedTextColours(thanksLabel_, colours::kBlack);
    creditLink_ = linkAt(bottomPanel_, "RzURLLabel3", QString::fromUtf8(texts::kCredit),
                         QString::fromUtf8(texts::kMakerAddress), {2, 82});
    ctrlClickHint_ = labelAt(bottomPanel_, "RzLabel5", texts::kCtrlClickHint, {212, 10});
    setFixedTextColours(ctrlClickHint_, colours::kNavy);

    for (LinkLabel* link : {serviceLink_, creditLink_})
        connect(link, &LinkLabel::openFailed, this, &MainWindow::tellAddressNotOpened);

    convertButton_ = named(new GlyphButton(QPixmap(QStringLiteral(":/pictures/glyph.png")),
                                           QString::fromUtf8(texts::kConvertCaption), bottomPanel_),
                           "btkonvert");
    convertButton_->setGeometry(205, 39, 121, 56);
    convertButton_->setAccessibleName(
        shown(texts::kConvertCaption).replace(QLatin1Char('\n'), QLatin1Char(' ')));
    connect(convertButton_, &QPushButton::clicked, this, [this] { convertSelected(); });

    buildHiddenSettings();
    buildStatusBar();
}

void MainWindow::buildHiddenSettings()
{
    resolutionBox_ =
        named(new QGroupBox(QString::fromUtf8(texts::kResolutionTitle), bottomPanel_), "GroupBox2");
    resolutionBox_->setGeometry(161, 6, 137, 42);
    boxWidth_ = named(new SpinEdit(0, 0, resolutionBox_), "W");
    boxWidth_->setGeometry(9, 15, 50, 22);
    boxWidth_->setValue(640);
    timesLabel_ = labelAt(resolutionBox_, "Label4", texts::kTimes, {64, 18});
    timesLabel_->setFont(windowFontBold());
    timesLabel_->adjustSize();
    boxHeight_ = named(new SpinEdit(0, 0, resolutionBox_), "H");
    boxHeight_->setGeometry(77, 15, 50, 22);
    boxHeight_->setValue(480);

    quality_ = named(new SpinEdit(1, 100, bottomPanel_), "sKompres");
    quality_->setGeometry(166, 64, 47, 22);
    quality_->setValue(100);
    bitDepth_ = named(new QComboBox(bottomPanel_), "cBit");
    bitDepth_->addItems({QString::fromUtf8(texts::kBit24), QString::fromUtf8(texts::kBit8)});
    bitDepth_->setCurrentIndex(0);
    bitDepth_->setGeometry(228, 64, 60, 22);

    qualityLabel_ = labelAt(bottomPanel_, "Label9", texts::kQuality, {166, 49});
    bitDepthLabel_ = labelAt(bottomPanel_, "Label10", texts::kBit, {231, 49});
    setFixedTextColours(qualityLabel_, colours::kBlack);
    setFixedTextColours(bitDepthLabel_, colours::kBlack);
    percentLabel_ = labelAt(bottomPanel_, "Label11", texts::kPercent, {212, 68});
    QFont percentFont(QStringLiteral("MS Sans Serif"));
    percentFont.setStyleHint(QFont::SansSerif);
    percentFont.setPixelSize(11);
    percentFont.setBold(true);
    percentLabel_->setFont(percentFont);
    setFixedTextColours(percentLabel_, colours::kRed);
    percentLabel_->adjustSize();

    // Never shown, so never focused or changed: every run reads 640, 480, 100 and index 0.
    // Hidden, they are no part of what assistive technology walks either.
    for (QWidget* hidden :
         {static_cast<QWidget*>(resolutionBox_), static_cast<QWidget*>(quality_),
          static_cast<QWidget*>(bitDepth_), static_cast<QWidget*>(qualityLabel_),
          static_cast<QWidget*>(bitDepthLabel_), static_cast<QWidget*>(percentLabel_)})
        hidden->hide();
}

void MainWindow::buildStatusBar()
{
    statusBar_ = named(new QStatusBar(bottomPanel_), "stBar");
    statusBar_->setSizeGripEnabled(false);
    // The bottom area is sky blue; the status bar keeps the desktop's own face.
    QPalette face = statusBar_->palette();
    face.setColor(QPalette::Window, QApplication::palette().color(QPalette::Window));
    statusBar_->setPalette(face);
    statusBar_->setAutoFillBackground(true);
    // The panes sit on a transparent strip of their own, so the status bar's look shows
    // through and its own layout (meant for messages) stays out of the way.
    statusPanes_ = new QWidget(statusBar_);
    auto* row = new QHBoxLayout(statusPanes_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    folderPane_ = named(new StatusPane, "lDir");
    folderPane_->setElidesInTheMiddle(true);
    statusBarLink_ =
        linkAt(nullptr, "RzURLLabel2", QString(), QString::fromUtf8(texts::kMakerAddress), {0, 0});
    statusBarLink_->setFixedWidth(3);
    // Still opened by a click, and still found by assistive technology, which presses it.
    statusBarLink_->setFocusPolicy(Qt::NoFocus);
    statusBarLink_->setAccessibleName(QString::fromUtf8(texts::kMakerAddress));
    connect(statusBarLink_, &LinkLabel::openFailed, this, &MainWindow::tellAddressNotOpened);
    countPane_ = named(new StatusPane, "lSelektuar");
    countPane_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    countPane_->setFont(windowFontBold());
    setFixedTextColours(countPane_, colours::kBlue);
    countPane_->setFill(colours::kSkyBlue);
    gauge_ = named(new Gauge, "G");
    gauge_->setFixedWidth(kGaugeWidth);
    gauge_->setAccessibleName(QString::fromUtf8(texts::kProgress));

    row->addWidget(folderPane_);
    row->addStretch(1);
    row->addWidget(statusBarLink_);
    row->addWidget(countPane_);
    row->addWidget(gauge_);

    sizeGrip_ = new SizeGripStrip(statusBar_);
    sizeGrip_->raise();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == bottomPanel_ && event->type() == QEvent::Resize)
        placeBottomArea();
    return QWidget::eventFilter(watched, event);
}

// The banner keeps to the bottom area's right edge, the status bar to its bottom edge; the
// rest keeps its distance from the top-left corner.
void MainWindow::placeBottomArea()
{
    const int width = bottomPanel_->width();
    banner_->setGeometry(width - kBanner.width(), 0, kBanner.width(), kBanner.height());
    statusBar_->setGeometry(0, bottomPanel_->height() - kStatusHeight, width, kStatusHeight);
    statusPanes_->setGeometry(0, 0, width, kStatusHeight);
    sizeGrip_->setGeometry(width - SizeGripStrip::kWidth, 0, SizeGripStrip::kWidth, kStatusHeight);
}

void MainWindow::guarded(const std::function<void()>& handler)
{
    runGuarded(this, handler);
}

void MainWindow::convertSelected()
{
    guarded([this] {
        if (run_->inProgress())
            return;
        focusBeforeRun_ = focusWidget();
        filePreview_->hide();
        showRunning(true);
        run_->start(snapshot());
    });
}

// From the click to the completion or error box: the busy cursor, and the button held down.
void MainWindow::showRunning(bool running)
{
    if (running == showingRun_)
        return;
    showingRun_ = running;
    if (running)
        QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    else
        QGuiApplication::restoreOverrideCursor();
    convertButton_->setDown(running);
}

void MainWindow::runFinished(std::exception_ptr error)
{
    showRunning(false);
    guarded([error] {
        if (error)
            std::rethrow_exception(error);
    });
    returnFocus();
}

// After the run and its message boxes, the focus goes back to the control that had it. A
// completed run leaves the list on the output folder with nothing selected, which disables
// the button: the list, where photos are picked to enable it again, then takes the focus.
void MainWindow::returnFocus()
{
    QWidget* control = std::exchange(focusBeforeRun_, nullptr);
    if (control == nullptr)
        return;
    if (!control->isEnabled() || !control->isVisibleTo(this))
        control = fileList_;
    control->setFocus(Qt::OtherFocusReason);
}

// The list's first reading, before the window is first shown: it leaves nothing selected,
// which disables the button. A working directory that cannot be read leaves the list empty
// without a word: the user asked for nothing there.
void MainWindow::readWorkingDirectory()
{
    try {
        fileList_->showFolder(QDir::currentPath());
    } catch (const ConversionError&) {
    }
    showSelectionCount();
}

void MainWindow::follow(FollowCause cause)
{
    guarded([this, cause] { moveListFor(cause); });
}

void MainWindow::moveListFor(FollowCause cause)
{
    switch (listFollow_.decide(cause, !treeMovesList())) {
    case ListFollow::Move::Stay:
        break;
    case ListFollow::Move::ShowTreeFolder:
        pointListAtTreeFolder();
        break;
    case ListFollow::Move::ShowTreeFolderAnew: {
        const QByteArray before = fileList_->listFolderBytes();
        pointListAtTreeFolder();
        // Another folder has just been read whole.
        if (fileList_->listFolderBytes() == before)
            fileList_->refresh();
        break;
    }
    case ListFollow::Move::ReadListFolderAnew:
        fileList_->refresh();
        break;
    }
}

void MainWindow::pickFolder(const QByteArray& folder, const QList<QByteArray>& photos)
{
    if (runInProgress())
        return;
    guarded([&] {
        requireEnterableFolder(folder);
        // Another node is announced and followed as a click's would be; the node selected
        // already is followed below, and so is the list taken back from a run's output.
        if (!folderTree_->selectFolder(folder))
            throw ConversionError(ioErrorText(ENOENT));
        moveListFor(FollowCause::PickedFromOutside);
        fileList_->selectFiles(photos);
    });
}

// The folder pane changes only once the list could be pointed at the folder, so that the two
// agree.
void MainWindow::pointListAtTreeFolder()
{
    const QByteArray folder = folderTree_->selectedFolder();
    if (!isBlankFolder(folder.toStdString()))
        fileList_->showFolder(folder);
    photoFolder_ = folder;
    folderPane_->setText(folderTree_->selectedPath());
    // The pane may show the path with its middle left out.
    folderPane_->setToolTip(plainToolTip(folderPane_->text()));
}

void MainWindow::refreshSelectionCount()
{
    guarded([this] { showSelectionCount(); });
}

void MainWindow::showSelectionCount()
{
    const int selected = static_cast<int>(fileList_->selectionModel()->selectedRows().size());
    countPane_->setText(QString::fromUtf8(texts::kCountPrefix) + QString::number(selected) +
                        QLatin1Char('/') + QString::number(fileList_->count()));
    convertButton_->setEnabled(selected > 0);
}

void MainWindow::prepareOutputFolder()
{
    guarded([this] { druvenke::prepareOutputFolder(photoFolder_.toStdString()); });
}

void MainWindow::openServicePage()
{
    guarded([this] {
        // The address is a bare host name; the desktop needs to be told it is a web address.
        const QUrl address = desktopUrl(QString::fromUtf8(texts::kServiceAddress));
        if (!QDesktopServices::openUrl(address))
            tellAddressNotOpened(address);
    });
}

// Without a browser the click would do nothing at all, as the output folder's open once did.
void MainWindow::tellAddressNotOpened(const QUrl& address)
{
    showErrorBox(this, cannotOpenAddressText(address));
}

RunSnapshot MainWindow::snapshot() const
{
    RunSnapshot values;
    RunRequest& request = values.request;
    request.photoFolder = photoFolder_.toStdString();
    request.sourceFolder = fileList_->listFolderBytes().toStdString();
    for (int i = 0; i < fileList_->count(); ++i) {
        const bool selected = fileList_->item(i)->isSelected();
        if (selected)
            request.photos.push_back(fileList_->fileName(i));
        values.selected.push_back(selected);
    }
    request.box = {boxWidth_->value(), boxHeight_->value()};
    request.intermediateQuality = quality_->value();
    // The bit-depth choice would only say how an encoder object decodes a picture again;
    // writing never decodes, so nothing reads it.
    return values;
}

bool MainWindow::runInProgress() const
{
    return run_->inProgress();
}

QString MainWindow::listFolder() const
{
    return fileList_->listFolder();
}

void MainWindow::setGaugePosition(int position)
{
    gauge_->setPosition(position);
}

void MainWindow::setGaugeMaximum(int maximum)
{
    gauge_->setGaugeMaximum(maximum);
}

// The run's output folder is a folder change the tree would refresh for after its delay,
// re-announcing the photo folder while the run is about to show the output folder. Refreshing
// now, detached, the announcement runs nothing and the tree shows the new folder at once.
void MainWindow::detachTreeNotification()
{
    treeNotificationAttached_ = false;
    folderTree_->refresh();
}

void MainWindow::attachTreeNotification()
{
    treeNotificationAttached_ = true;
}

void MainWindow::repaintTree()
{
    folderTree_->repaint();
}

void MainWindow::showMessage(const QString& text, const QString& caption)
{
    showRunning(false);
    const QString lines = QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QMessageBox box(QMessageBox::Information, caption, lines, QMessageBox::Ok, this);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void MainWindow::openFolder(const QByteArray& path)
{
    // Without a launcher (no xdg-open, no portal) the user would not learn where the results
    // went.
    if (!QDesktopServices::openUrl(localFolderUrl(path)))
        showErrorBox(this, cannotOpenFolderText(QFile::decodeName(path).toStdString()));
}

void MainWindow::showOutputFolder(const QByteArray& path)
{
    const QByteArray before = fileList_->listFolderBytes();
    fileList_->showFolder(path);
    if (fileList_->listFolderBytes() == before)
        fileList_->rereadIfRowsWent();
    moveListFor(FollowCause::RunOutputShown);
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    if (!runInProgress() && !droppedPaths(*event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event)
{
    const DropTarget target = dropTarget(droppedPaths(*event->mimeData()));
    if (target.folder.isEmpty() || runInProgress())
        return;
    event->acceptProposedAction();
    pickFolder(target.folder, target.photos);
}

void MainWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!shown_) {
        shown_ = true;
        firstShow();
    }
}

void MainWindow::firstShow()
{
    follow(FollowCause::FirstShow);
    adoptFrame();
    centre();
    focusFirstControl();
}

void MainWindow::centre()
{
    QList<QRect> screens;
    for (const QScreen* screen : QGuiApplication::screens())
        screens.append(screen->geometry());
    move(centredPosition(desktopRect(screens), frameGeometry().size()));
}

bool MainWindow::event(QEvent* event)
{
    // The desktop tells the frame's size only once the window is on screen.
    if (event->type() == QEvent::Move || event->type() == QEvent::WindowActivate)
        adoptFrame();
    return QWidget::event(event);
}

// The smallest window is measured with its frame: what the frame takes, the client gives up.
// A window that first learns its frame after it opened is laid out and centred again.
void MainWindow::adoptFrame()
{
    const QWindow* handle = windowHandle();
    if (handle == nullptr)
        return;
    const QMargins frame = handle->frameMargins();
    const QSize frameSize(frame.left() + frame.right(), frame.top() + frame.bottom());
    const QSize client = minimumFrame() - frameSize;
    if (client != minimumSize())
        setMinimumSize(client);
    if (frame.isNull() || !shown_ || frameAdopted_)
        return;
    frameAdopted_ = true;
    if (size() == openingSize_) {
        openingSize_ = kLaidOutClient.expandedTo(client).boundedTo(screenRoom() - frameSize);
        resize(openingSize_);
        centre();
    }
}

// The room the desktop leaves the window on its screen (panels and docks excepted).
QSize MainWindow::screenRoom() const
{
    const QScreen* here = screen();
    return here ? here->availableGeometry().size() : kMinimumFrame;
}

// The smallest window gives way to a smaller screen (a netbook at double scale), so that the
// whole window, its convert button included, stays on it.
QSize MainWindow::minimumFrame() const
{
    return kMinimumFrame.boundedTo(screenRoom());
}

// The first control in tab order that can take the focus: the button unless it is disabled,
// then the tree.
void MainWindow::focusFirstControl()
{
    QWidget* control = convertButton_;
    do {
        if ((control->focusPolicy() & Qt::TabFocus) && control->isEnabled() &&
            control->isVisibleTo(this)) {
            control->setFocus(Qt::TabFocusReason);
            return;
        }
        control = control->nextInFocusChain();
    } while (control != convertButton_);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (runInProgress())
        event->ignore();
    else
        QWidget::closeEvent(event);
}

}  // namespace druvenke
