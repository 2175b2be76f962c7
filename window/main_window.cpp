#include "window/main_window.h"

#include <cerrno>
#include <utility>

#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QGuiApplication>
#include <QMessageBox>

#include "conversion/messages/error_texts.h"
#include "conversion/run/batch_run.h"
#include "window/accessibility/window_accessibility.h"
#include "window/browsing/enterable_folder.h"
#include "window/browsing/file_list.h"
#include "window/browsing/file_preview.h"
#include "window/browsing/folder_tree.h"
#include "window/browsing/list_mover.h"
#include "window/desktop_url.h"
#include "window/dropped_paths.h"
#include "window/error_guard.h"
#include "window/run/conversion_run.h"
#include "window/widgets/banner.h"
#include "window/widgets/gauge.h"
#include "window/widgets/glyph_button.h"
#include "window/widgets/link_label.h"
#include "window/widgets/spin_edit.h"
#include "window/widgets/status_pane.h"
#include "window/window_texts.h"

namespace druvenke {

MainWindow::MainWindow(QWidget* parent) : QWidget(parent)
{
    installWindowAccessibility();
    form_.setupUi(*this);
    run_ = std::make_unique<ConversionRun>(
        *this, [this](std::exception_ptr error) { runFinished(error); });
    filePreview_ = new FilePreview(*form_.fileList, [this] { return run_ && run_->inProgress(); });
    listMover_ = std::make_unique<ListMover>(*form_.folderTree, *form_.fileList, *form_.folderPane);
    connectControls();
    readWorkingDirectory();

    // Folders and photos dragged from a file manager open here.
    setAcceptDrops(true);
    fit_.open();
}

MainWindow::~MainWindow()
{
    // Joins a run still going while the controls it works on exist.
    run_.reset();
}

void MainWindow::connectControls()
{
    FolderTree* tree = form_.folderTree;
    FileList* list = form_.fileList;
    connect(tree, &FolderTree::changed, this, &MainWindow::follow);
    // The tree announces no click on the node selected already, yet it is the user's pick.
    connect(tree, &QTreeWidget::itemClicked, this, [this] { follow(FollowCause::NodeClicked); });
    connect(list, &FileList::changed, this, [this] { refreshSelectionCount(); });
    connect(list, &FileList::mouseReleased, this, [this] { refreshSelectionCount(); });
    connect(list, &FileList::refreshAsked, this, [this] { follow(FollowCause::ListRefreshAsked); });
    // A folder that cannot be read any more keeps its rows: the tree, which watches its
    // parent, moves the list elsewhere.
    connect(list, &FileList::folderChanged, this,
            [this] { guarded([this] { moveListQuietly(FollowCause::ListFolderChanged); }); });
    // Every change of the selection, also those the list does not announce (Ctrl+A,
    // Ctrl+Space, Shift+arrows), so that the count and the button never lag behind.
    connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { refreshSelectionCount(); });

    connect(form_.banner, &Banner::clicked, this, [this] { openServicePage(); });
    for (LinkLabel* link : {form_.serviceLink, form_.creditLink, form_.statusBarLink})
        connect(link, &LinkLabel::openFailed, this, &MainWindow::tellAddressNotOpened);
    connect(form_.convertButton, &QPushButton::clicked, this, [this] { convertSelected(); });
    form_.bottomPanel->installEventFilter(this);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == form_.bottomPanel && event->type() == QEvent::Resize)
        form_.placeBottomArea();
    return QWidget::eventFilter(watched, event);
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
    form_.convertButton->setDown(running);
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
        control = form_.fileList;
    control->setFocus(Qt::OtherFocusReason);
}

// The list's first reading, before the window is first shown: it leaves nothing selected,
// which disables the button. A working directory that cannot be read leaves the list empty
// without a word: the user asked for nothing there.
void MainWindow::readWorkingDirectory()
{
    moveListQuietly(FollowCause::WindowMade);
    showSelectionCount();
}

void MainWindow::follow(FollowCause cause)
{
    guarded([this, cause] { moveListFor(cause); });
}

void MainWindow::moveListFor(FollowCause cause, const QByteArray& runOutput)
{
    listMover_->move(cause, !treeMovesList(), runOutput);
}

// For moves nobody asked for: a folder that cannot be read changes nothing, without a word.
void MainWindow::moveListQuietly(FollowCause cause)
{
    try {
        moveListFor(cause);
    } catch (const ConversionError&) {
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
        if (!form_.folderTree->selectFolder(folder))
            throw ConversionError(ioErrorText(ENOENT));
        moveListFor(FollowCause::PickedFromOutside);
        form_.fileList->selectFiles(photos);
    });
}

void MainWindow::refreshSelectionCount()
{
    guarded([this] { showSelectionCount(); });
}

void MainWindow::showSelectionCount()
{
    const int selected = static_cast<int>(form_.fileList->selectionModel()->selectedRows().size());
    form_.countPane->setText(QString::fromUtf8(texts::kCountPrefix) + QString::number(selected) +
                             QLatin1Char('/') + QString::number(form_.fileList->count()));
    form_.convertButton->setEnabled(selected > 0);
}

void MainWindow::prepareOutputFolder()
{
    guarded([this] { druvenke::prepareOutputFolder(listMover_->photoFolder().toStdString()); });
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
    request.photoFolder = listMover_->photoFolder().toStdString();
    request.sourceFolder = form_.fileList->listFolderBytes().toStdString();
    for (int i = 0; i < form_.fileList->count(); ++i) {
        const bool selected = form_.fileList->item(i)->isSelected();
        if (selected)
            request.photos.push_back(form_.fileList->fileName(i));
        values.selected.push_back(selected);
    }
    request.box = {form_.boxWidth->value(), form_.boxHeight->value()};
    request.intermediateQuality = form_.quality->value();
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
    return form_.fileList->listFolder();
}

void MainWindow::setGaugePosition(int position)
{
    form_.gauge->setPosition(position);
}

void MainWindow::setGaugeMaximum(int maximum)
{
    form_.gauge->setGaugeMaximum(maximum);
}

// The run's output folder is a folder change the tree would refresh for after its delay,
// re-announcing the photo folder while the run is about to show the output folder. Refreshing
// now, detached, the announcement runs nothing and the tree shows the new folder at once.
void MainWindow::detachTreeNotification()
{
    treeNotificationAttached_ = false;
    form_.folderTree->refresh();
}

void MainWindow::attachTreeNotification()
{
    treeNotificationAttached_ = true;
}

void MainWindow::repaintTree()
{
    form_.folderTree->repaint();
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
    moveListFor(FollowCause::RunFinished, path);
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
    fit_.adoptFrame(shown_);
    fit_.centre();
    focusFirstControl();
}

bool MainWindow::event(QEvent* event)
{
    if (event->type() == QEvent::Move || event->type() == QEvent::WindowActivate)
        fit_.adoptFrame(shown_);
    return QWidget::event(event);
}

// The first control in tab order that can take the focus: the button unless it is disabled,
// then the tree.
void MainWindow::focusFirstControl()
{
    QWidget* control = form_.convertButton;
    do {
        if ((control->focusPolicy() & Qt::TabFocus) && control->isEnabled() &&
            control->isVisibleTo(this)) {
            control->setFocus(Qt::TabFocusReason);
            return;
        }
        control = control->nextInFocusChain();
    } while (control != form_.convertButton);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (runInProgress())
        event->ignore();
    else
        QWidget::closeEvent(event);
}

}  // namespace druvenke
