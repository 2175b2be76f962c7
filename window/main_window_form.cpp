#include "window/main_window_form.h"

#include <utility>

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QStatusBar>
#include <QVBoxLayout>

#include "window/browsing/file_list.h"
#include "window/browsing/folder_tree.h"
#include "window/colours.h"
#include "window/widgets/banner.h"
#include "window/widgets/gauge.h"
#include "window/widgets/glyph_button.h"
#include "window/widgets/link_label.h"
#include "window/widgets/outlook_splitter.h"
#include "window/widgets/recessed_label.h"
#include "window/widgets/size_grip_strip.h"
#include "window/widgets/spin_edit.h"
#include "window/widgets/status_pane.h"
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

void MainWindowForm::setupUi(QWidget& window)
{
    window.setObjectName(QStringLiteral("TImgConvertJPG"));
    window.setWindowTitle(QString::fromUtf8(texts::kCaption));
    window.setFont(windowFont());
    initWindowResources();
    buildUpperAreas();
    buildBottomArea(window);
    layOut(window);
}

void MainWindowForm::buildUpperAreas()
{
    folderTree = new FolderTree;
    fileList = new FileList;
    treeTitle = named(new RecessedLabel(QString::fromUtf8(texts::kTreeTitle)), "RzLabel4");
    listTitle = named(new RecessedLabel(QString::fromUtf8(texts::kListTitle)), "RzLabel3");
    treePanel = upperArea("Panel2", treeTitle, folderTree);
    listPanel = upperArea("Panel3", listTitle, fileList);

    splitter = named(new OutlookSplitter, "JvOutlookSplitter1");
    splitter->addWidget(treePanel);
    splitter->addWidget(listPanel);
    // The left area keeps its width; the right one takes every change.
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({kLeftWidth, kClientSize.width() - kLeftWidth - splitter->handleWidth()});
}

void MainWindowForm::buildBottomArea(QWidget& window)
{
    // A child from the start, so its labels size themselves in the window font.
    bottomPanel = named(new QWidget(&window), "Panel1");
    bottomPanel->setFixedHeight(kBottomHeight);
    QPalette sky = bottomPanel->palette();
    sky.setColor(QPalette::Window, colours::kSkyBlue);
    bottomPanel->setPalette(sky);
    bottomPanel->setAutoFillBackground(true);

    // Beneath everything: the labels at its left may reach over its edge.
    banner =
        named(new Banner(QPixmap(QStringLiteral(":/pictures/banner.png")), bottomPanel), "Image1");
    banner->setAccessibleName(QString::fromUtf8(texts::kBannerName));

    informFriendsLabel =
        labelAt<RecessedLabel>(bottomPanel, "RzLabel1", texts::kInformFriends, {5, 6});
    setFixedTextColours(informFriendsLabel, colours::kBlack);
    serviceLink = linkAt(bottomPanel, "RzURLLabel1", QString::fromUtf8(texts::kServiceAddress),
                         QString(), {5, 22});
    thanksLabel = labelAt<RecessedLabel>(bottomPanel, "RzLabel2", texts::kThanks, {5, 39});
    setFixedTextColours(thanksLabel, colours::kBlack);
    creditLink = linkAt(bottomPanel, "RzURLLabel3", QString::fromUtf8(texts::kCredit),
                        QString::fromUtf8(texts::kMakerAddress), {2, 82});
    ctrlClickHint = labelAt(bottomPanel, "RzLabel5", texts::kCtrlClickHint, {212, 10});
    setFixedTextColours(ctrlClickHint, colours::kNavy);

    convertButton = named(new GlyphButton(QPixmap(QStringLiteral(":/pictures/glyph.png")),
                                          QString::fromUtf8(texts::kConvertCaption), bottomPanel),
                          "btkonvert");
    convertButton->setGeometry(205, 39, 121, 56);
    convertButton->setAccessibleName(
        shown(texts::kConvertCaption).replace(QLatin1Char('\n'), QLatin1Char(' ')));

    buildHiddenSettings();
    buildStatusBar();
}

void MainWindowForm::buildHiddenSettings()
{
    resolutionBox =
        named(new QGroupBox(QString::fromUtf8(texts::kResolutionTitle), bottomPanel), "GroupBox2");
    resolutionBox->setGeometry(161, 6, 137, 42);
    boxWidth = named(new SpinEdit(0, 0, resolutionBox), "W");
    boxWidth->setGeometry(9, 15, 50, 22);
    boxWidth->setValue(640);
    timesLabel = labelAt(resolutionBox, "Label4", texts::kTimes, {64, 18});
    timesLabel->setFont(windowFontBold());
    timesLabel->adjustSize();
    boxHeight = named(new SpinEdit(0, 0, resolutionBox), "H");
    boxHeight->setGeometry(77, 15, 50, 22);
    boxHeight->setValue(480);

    quality = named(new SpinEdit(1, 100, bottomPanel), "sKompres");
    quality->setGeometry(166, 64, 47, 22);
    quality->setValue(100);
    bitDepth = named(new QComboBox(bottomPanel), "cBit");
    bitDepth->addItems({QString::fromUtf8(texts::kBit24), QString::fromUtf8(texts::kBit8)});
    bitDepth->setCurrentIndex(0);
    bitDepth->setGeometry(228, 64, 60, 22);

    qualityLabel = labelAt(bottomPanel, "Label9", texts::kQuality, {166, 49});
    bitDepthLabel = labelAt(bottomPanel, "Label10", texts::kBit, {231, 49});
    setFixedTextColours(qualityLabel, colours::kBlack);
    setFixedTextColours(bitDepthLabel, colours::kBlack);
    percentLabel = labelAt(bottomPanel, "Label11", texts::kPercent, {212, 68});
    QFont percentFont(QStringLiteral("MS Sans Serif"));
    percentFont.setStyleHint(QFont::SansSerif);
    percentFont.setPixelSize(11);
    percentFont.setBold(true);
    percentLabel->setFont(percentFont);
    setFixedTextColours(percentLabel, colours::kRed);
    percentLabel->adjustSize();

    // Never shown, so never focused or changed: every run reads 640, 480, 100 and index 0.
    // Hidden, they are no part of what assistive technology walks either.
    for (QWidget* hidden :
         {static_cast<QWidget*>(resolutionBox), static_cast<QWidget*>(quality),
          static_cast<QWidget*>(bitDepth), static_cast<QWidget*>(qualityLabel),
          static_cast<QWidget*>(bitDepthLabel), static_cast<QWidget*>(percentLabel)})
        hidden->hide();
}

void MainWindowForm::buildStatusBar()
{
    statusBar = named(new QStatusBar(bottomPanel), "stBar");
    statusBar->setSizeGripEnabled(false);
    // The bottom area is sky blue; the status bar keeps the desktop's own face.
    QPalette face = statusBar->palette();
    face.setColor(QPalette::Window, QApplication::palette().color(QPalette::Window));
    statusBar->setPalette(face);
    statusBar->setAutoFillBackground(true);
    // The panes sit on a transparent strip of their own, so the status bar's look shows
    // through and its own layout (meant for messages) stays out of the way.
    statusPanes = new QWidget(statusBar);
    auto* row = new QHBoxLayout(statusPanes);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    folderPane = named(new StatusPane, "lDir");
    folderPane->setElidesInTheMiddle(true);
    statusBarLink =
        linkAt(nullptr, "RzURLLabel2", QString(), QString::fromUtf8(texts::kMakerAddress), {0, 0});
    statusBarLink->setFixedWidth(3);
    // Still opened by a click, and still found by assistive technology, which presses it.
    statusBarLink->setFocusPolicy(Qt::NoFocus);
    statusBarLink->setAccessibleName(QString::fromUtf8(texts::kMakerAddress));
    countPane = named(new StatusPane, "lSelektuar");
    countPane->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    countPane->setFont(windowFontBold());
    setFixedTextColours(countPane, colours::kBlue);
    countPane->setFill(colours::kSkyBlue);
    gauge = named(new Gauge, "G");
    gauge->setFixedWidth(kGaugeWidth);
    gauge->setAccessibleName(QString::fromUtf8(texts::kProgress));

    row->addWidget(folderPane);
    row->addStretch(1);
    row->addWidget(statusBarLink);
    row->addWidget(countPane);
    row->addWidget(gauge);

    sizeGrip = new SizeGripStrip(statusBar);
    sizeGrip->raise();
}

void MainWindowForm::layOut(QWidget& window) const
{
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(splitter, 1);
    layout->addWidget(bottomPanel);

    // The links and the banner come after the list, so the first focus and the order of the
    // button, the tree and the list stay as they were. The status bar's 3-pixel link is no
    // stop: its focus would show nowhere.
    for (auto [from, to] : {std::pair<QWidget*, QWidget*>{convertButton, folderTree},
                            {folderTree, fileList},
                            {fileList, serviceLink},
                            {serviceLink, creditLink},
                            {creditLink, banner}})
        QWidget::setTabOrder(from, to);
}

void MainWindowForm::placeBottomArea() const
{
    const int width = bottomPanel->width();
    banner->setGeometry(width - kBanner.width(), 0, kBanner.width(), kBanner.height());
    statusBar->setGeometry(0, bottomPanel->height() - kStatusHeight, width, kStatusHeight);
    statusPanes->setGeometry(0, 0, width, kStatusHeight);
    sizeGrip->setGeometry(width - SizeGripStrip::kWidth, 0, SizeGripStrip::kWidth, kStatusHeight);
}

}  // namespace druvenke
