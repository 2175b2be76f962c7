#include "window/timg_convert_jpg.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QStatusBar>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>

#include "conversion/batch_run.h"
#include "conversion/conversion_error.h"
#include "conversion/path_forms.h"
#include "window/banner.h"
#include "window/colours.h"
#include "window/conversion_run.h"
#include "window/desktop_url.h"
#include "window/error_guard.h"
#include "window/file_list.h"
#include "window/folder_tree.h"
#include "window/gauge.h"
#include "window/glyph_button.h"
#include "window/link_label.h"
#include "window/outlook_splitter.h"
#include "window/recessed_label.h"
#include "window/size_grip_strip.h"
#include "window/spin_edit.h"
#include "window/status_pane.h"
#include "window/window_centring.h"
#include "window/window_font.h"
#include "window/window_host.h"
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

void setTextColour(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

LinkLabel* linkAt(QWidget* parent, const char* name, const QString& caption,
                  const QString& address, QPoint at)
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

TImgConvertJPG::TImgConvertJPG(QWidget* parent) : QWidget(parent)
{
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
    layout->addWidget(JvOutlookSplitter1_, 1);
    layout->addWidget(Panel1_);

    setTabOrder(btkonvert_, Dir_);
    setTabOrder(Dir_, ListF_);
    readWorkingDirectory();

    setMinimumSize(kMinimumFrame);
    openingSize_ = kLaidOutClient.expandedTo(minimumSize());
    resize(openingSize_);
}

TImgConvertJPG::~TImgConvertJPG()
{
    // Joins a run still going while the controls it works on exist.
    run_.reset();
}

void TImgConvertJPG::buildUpperAreas()
{
    Dir_ = new FolderTree;
    ListF_ = new FileList;
    connect(Dir_, &FolderTree::changed, this, [this] { DirChange(); });
    connect(ListF_, &FileList::changed, this, [this] { ListFChange(); });
    connect(ListF_, &FileList::mouseReleased, this, [this] { ListFMouseUp(); });
    RzLabel4_ = named(new RecessedLabel(QString::fromUtf8(texts::kTreeTitle)), "RzLabel4");
    RzLabel3_ = named(new RecessedLabel(QString::fromUtf8(texts::kListTitle)), "RzLabel3");
    Panel2_ = upperArea("Panel2", RzLabel4_, Dir_);
    Panel3_ = upperArea("Panel3", RzLabel3_, ListF_);

    JvOutlookSplitter1_ = named(new OutlookSplitter, "JvOutlookSplitter1");
    JvOutlookSplitter1_->addWidget(Panel2_);
    JvOutlookSplitter1_->addWidget(Panel3_);
    // The left area keeps its width; the right one takes every change.
    JvOutlookSplitter1_->setStretchFactor(0, 0);
    JvOutlookSplitter1_->setStretchFactor(1, 1);
    JvOutlookSplitter1_->setSizes(
        {kLeftWidth, kLaidOutClient.width() - kLeftWidth - JvOutlookSplitter1_->handleWidth()});
}

void TImgConvertJPG::buildBottomArea()
{
    // A child from the start, so its labels size themselves in the window font.
    Panel1_ = named(new QWidget(this), "Panel1");
    Panel1_->setFixedHeight(kBottomHeight);
    QPalette sky = Panel1_->palette();
    sky.setColor(QPalette::Window, colours::kSkyBlue);
    Panel1_->setPalette(sky);
    Panel1_->setAutoFillBackground(true);
    Panel1_->installEventFilter(this);

    // Beneath everything: the labels at its left may reach over its edge.
    Image1_ = named(new Banner(QPixmap(QStringLiteral(":/pictures/banner.png")), Panel1_),
                    "Image1");
    Image1_->setAccessibleName(QString::fromUtf8(texts::kServiceAddress));
    connect(Image1_, &Banner::clicked, this, [this] { Image1Click(); });

    RzLabel1_ = labelAt<RecessedLabel>(Panel1_, "RzLabel1", texts::kInformFriends, {5, 6});
    RzURLLabel1_ = linkAt(Panel1_, "RzURLLabel1", QString::fromUtf8(texts::kServiceAddress),
                          QString(), {5, 22});
    RzLabel2_ = labelAt<RecessedLabel>(Panel1_, "RzLabel2", texts::kThanks, {5, 39});
    RzURLLabel3_ = linkAt(Panel1_, "RzURLLabel3", QString::fromUtf8(texts::kCredit),
                          QString::fromUtf8(texts::kMakerAddress), {2, 82});
    RzLabel5_ = labelAt(Panel1_, "RzLabel5", texts::kCtrlClickHint, {212, 10});
    setTextColour(RzLabel5_, colours::kNavy);

    btkonvert_ = named(new GlyphButton(QPixmap(QStringLiteral(":/pictures/glyph.png")),
                                       QString::fromUtf8(texts::kConvertCaption), Panel1_),
                       "btkonvert");
    btkonvert_->setGeometry(205, 39, 121, 56);
    btkonvert_->setAccessibleName(
        shown(texts::kConvertCaption).replace(QLatin1Char('\n'), QLatin1Char(' ')));
    connect(btkonvert_, &QPushButton::clicked, this, [this] { btKonvertClick(); });

    buildHiddenSettings();
    buildStatusBar();
}

void TImgConvertJPG::buildHiddenSettings()
{
    GroupBox2_ = named(new QGroupBox(QString::fromUtf8(texts::kResolutionTitle), Panel1_),
                       "GroupBox2");
    GroupBox2_->setGeometry(161, 6, 137, 42);
    W_ = named(new SpinEdit(0, 0, GroupBox2_), "W");
    W_->setGeometry(9, 15, 50, 22);
    W_->setValue(640);
    Label4_ = labelAt(GroupBox2_, "Label4", texts::kTimes, {64, 18});
    Label4_->setFont(windowFontBold());
    Label4_->adjustSize();
    H_ = named(new SpinEdit(0, 0, GroupBox2_), "H");
    H_->setGeometry(77, 15, 50, 22);
    H_->setValue(480);

    sKompres_ = named(new SpinEdit(1, 100, Panel1_), "sKompres");
    sKompres_->setGeometry(166, 64, 47, 22);
    sKompres_->setValue(100);
    cBit_ = named(new QComboBox(Panel1_), "cBit");
    cBit_->addItems({QString::fromUtf8(texts::kBit24), QString::fromUtf8(texts::kBit8)});
    cBit_->setCurrentIndex(0);
    cBit_->setGeometry(228, 64, 60, 22);

    Label9_ = labelAt(Panel1_, "Label9", texts::kQuality, {166, 49});
    Label10_ = labelAt(Panel1_, "Label10", texts::kBit, {231, 49});
    Label11_ = labelAt(Panel1_, "Label11", texts::kPercent, {212, 68});
    QFont percentFont(QStringLiteral("MS Sans Serif"));
    percentFont.setStyleHint(QFont::SansSerif);
    percentFont.setPixelSize(11);
    percentFont.setBold(true);
    Label11_->setFont(percentFont);
    setTextColour(Label11_, colours::kRed);
    Label11_->adjustSize();

    // Never shown, so never focused or changed: every run reads 640, 480, 100 and index 0.
    for (QWidget* hidden : {static_cast<QWidget*>(GroupBox2_), static_cast<QWidget*>(sKompres_),
                            static_cast<QWidget*>(cBit_), static_cast<QWidget*>(Label9_),
                            static_cast<QWidget*>(Label10_), static_cast<QWidget*>(Label11_)})
        hidden->hide();
}

void TImgConvertJPG::buildStatusBar()
{
    stBar_ = named(new QStatusBar(Panel1_), "stBar");
    stBar_->setSizeGripEnabled(false);
    // The bottom area is sky blue; the status bar keeps the desktop's own face.
    QPalette face = stBar_->palette();
    face.setColor(QPalette::Window, QApplication::palette().color(QPalette::Window));
    stBar_->setPalette(face);
    stBar_->setAutoFillBackground(true);
    // The panes sit on a transparent strip of their own, so the status bar's look shows
    // through and its own layout (meant for messages) stays out of the way.
    statusPanes_ = new QWidget(stBar_);
    auto* row = new QHBoxLayout(statusPanes_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    lDir_ = named(new StatusPane, "lDir");
    RzURLLabel2_ = linkAt(nullptr, "RzURLLabel2", QString(),
                          QString::fromUtf8(texts::kMakerAddress), {0, 0});
    RzURLLabel2_->setFixedWidth(3);
    RzURLLabel2_->setAccessibleName(QString::fromUtf8(texts::kMakerAddress));
    lSelektuar_ = named(new StatusPane, "lSelektuar");
    lSelektuar_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lSelektuar_->setFont(windowFontBold());
    setTextColour(lSelektuar_, colours::kBlue);
    lSelektuar_->setFill(colours::kSkyBlue);
    G_ = named(new Gauge, "G");
    G_->setFixedWidth(kGaugeWidth);
    G_->setAccessibleName(QString::fromUtf8(texts::kProgress));

    row->addWidget(lDir_);
    row->addStretch(1);
    row->addWidget(RzURLLabel2_);
    row->addWidget(lSelektuar_);
    row->addWidget(G_);

    sizeGrip_ = new SizeGripStrip(stBar_);
    sizeGrip_->raise();
}

bool TImgConvertJPG::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Panel1_ && event->type() == QEvent::Resize)
        placeBottomArea();
    return QWidget::eventFilter(watched, event);
}

// The banner keeps to the bottom area's right edge, the status bar to its bottom edge; the
// rest keeps its distance from the top-left corner.
void TImgConvertJPG::placeBottomArea()
{
    const int width = Panel1_->width();
    Image1_->setGeometry(width - kBanner.width(), 0, kBanner.width(), kBanner.height());
    stBar_->setGeometry(0, Panel1_->height() - kStatusHeight, width, kStatusHeight);
    statusPanes_->setGeometry(0, 0, width, kStatusHeight);
    sizeGrip_->setGeometry(width - SizeGripStrip::kWidth, 0, SizeGripStrip::kWidth, kStatusHeight);
}

void TImgConvertJPG::guarded(const std::function<void()>& handler)
{
    runGuarded(this, handler);
}

void TImgConvertJPG::btKonvertClick()
{
    guarded([this] {
        if (!run_->inProgress())
            run_->start(snapshot());
    });
}

void TImgConvertJPG::runFinished(std::exception_ptr error)
{
    guarded([error] {
        if (error)
            std::rethrow_exception(error);
    });
}

// The list's first reading, before the window is first shown: it leaves nothing selected,
// which disables the button. A working directory that cannot be read leaves the list empty
// without a word: the user asked for nothing there.
void TImgConvertJPG::readWorkingDirectory()
{
    try {
        ListF_->ShowFolder(QDir::currentPath());
    } catch (const ConversionError&) {
    }
    selectionRefresh();
}

void TImgConvertJPG::FormShow()
{
    guarded([this] { folderUpdate(); });
}

void TImgConvertJPG::DirChange()
{
    if (treeMovesList())
        guarded([this] { folderUpdate(); });
}

// lDir changes only once the list could be pointed at the folder, so that the two agree.
void TImgConvertJPG::folderUpdate()
{
    const QString folder = Dir_->selectedPath();
    if (!isBlankFolder(QFile::encodeName(folder).toStdString()))
        ListF_->ShowFolder(folder);
    lDir_->setText(folder);
}

void TImgConvertJPG::ListFChange()
{
    guarded([this] { selectionRefresh(); });
}

void TImgConvertJPG::ListFMouseUp()
{
    guarded([this] { selectionRefresh(); });
}

void TImgConvertJPG::selectionRefresh()
{
    const int selected = static_cast<int>(ListF_->selectionModel()->selectedRows().size());
    lSelektuar_->setText(QString::fromUtf8(texts::kCountPrefix) + QString::number(selected) +
                         QLatin1Char('/') + QString::number(ListF_->count()));
    btkonvert_->setEnabled(selected > 0);
}

void TImgConvertJPG::btTestClick()
{
    guarded([this] {
        const WindowThreadBridge here(this);
        druvenke::btTestClick(WindowHost(*this, here, snapshot()));
    });
}

void TImgConvertJPG::Image1Click()
{
    guarded([] {
        // The address is a bare host name; the desktop needs to be told it is a web address.
        QDesktopServices::openUrl(desktopUrl(QString::fromUtf8(texts::kServiceAddress)));
    });
}

RunSnapshot TImgConvertJPG::snapshot() const
{
    RunSnapshot values;
    values.photoFolder = QFile::encodeName(lDir_->text()).toStdString();
    values.listFolder = QFile::encodeName(listFolder()).toStdString();
    for (int i = 0; i < ListF_->count(); ++i) {
        values.names.push_back(ListF_->fileName(i));
        values.selected.push_back(ListF_->item(i)->isSelected());
    }
    values.W = W_->value();
    values.H = H_->value();
    values.sKompres = sKompres_->value();
    values.cBit = cBit_->currentIndex();
    return values;
}

bool TImgConvertJPG::runInProgress() const
{
    return run_->inProgress();
}

QString TImgConvertJPG::listFolder() const
{
    return ListF_->listFolder();
}

void TImgConvertJPG::setGaugePosition(int position)
{
    G_->setPosition(position);
}

void TImgConvertJPG::setGaugeMaximum(int maximum)
{
    G_->setGaugeMaximum(maximum);
}

// The run's output folder is a folder change the tree would refresh for after its delay,
// re-announcing the photo folder and taking the list back from the output folder the run is
// about to show. Refreshing now, detached, the announcement runs nothing and no refresh is
// left pending: the list stays on the output folder until the user picks a node or the tree
// refreshes for another change.
void TImgConvertJPG::detachTreeNotification()
{
    treeNotificationAttached_ = false;
    Dir_->refresh();
}

void TImgConvertJPG::attachTreeNotification()
{
    treeNotificationAttached_ = true;
}

void TImgConvertJPG::repaintTree()
{
    Dir_->repaint();
}

void TImgConvertJPG::showMessage(const QString& text, const QString& caption)
{
    const QString lines = QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QMessageBox box(QMessageBox::Information, caption, lines, QMessageBox::Ok, this);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void TImgConvertJPG::openFolder(const QString& path)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void TImgConvertJPG::ShowFolder(const QString& path)
{
    ListF_->ShowFolder(path);
}

void TImgConvertJPG::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!shown_) {
        shown_ = true;
        firstShow();
    }
}

void TImgConvertJPG::firstShow()
{
    FormShow();
    adoptFrame();
    centre();
    focusFirstControl();
}

void TImgConvertJPG::centre()
{
    QList<QRect> screens;
    for (const QScreen* screen : QGuiApplication::screens())
        screens.append(screen->geometry());
    move(centredPosition(desktopRect(screens), frameGeometry().size()));
}

bool TImgConvertJPG::event(QEvent* event)
{
    // The desktop tells the frame's size only once the window is on screen.
    if (event->type() == QEvent::Move || event->type() == QEvent::WindowActivate)
        adoptFrame();
    return QWidget::event(event);
}

// The smallest window is measured with its frame: what the frame takes, the client gives up.
// A window that first learns its frame after it opened is laid out and centred again.
void TImgConvertJPG::adoptFrame()
{
    const QWindow* handle = windowHandle();
    if (handle == nullptr)
        return;
    const QMargins frame = handle->frameMargins();
    const QSize client =
        kMinimumFrame - QSize(frame.left() + frame.right(), frame.top() + frame.bottom());
    if (client == minimumSize())
        return;
    setMinimumSize(client);
    if (frame.isNull() || !shown_ || frameAdopted_)
        return;
    frameAdopted_ = true;
    if (size() == openingSize_) {
        openingSize_ = kLaidOutClient.expandedTo(client);
        resize(openingSize_);
        centre();
    }
}

// The first control in tab order that can take the focus: the button unless it is disabled,
// then the tree.
void TImgConvertJPG::focusFirstControl()
{
    for (QWidget* control = nextInFocusChain(); control != this;
         control = control->nextInFocusChain()) {
        if ((control->focusPolicy() & Qt::TabFocus) && control->isEnabled() &&
            control->isVisibleTo(this)) {
            control->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

void TImgConvertJPG::closeEvent(QCloseEvent* event)
{
    if (runInProgress())
        event->ignore();
    else
        QWidget::closeEvent(event);
}

}  // namespace druvenke
