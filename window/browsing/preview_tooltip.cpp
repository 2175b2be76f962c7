#include "window/browsing/preview_tooltip.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QVBoxLayout>

namespace druvenke {
namespace {

constexpr int kMargin = 3;
constexpr int kGap = 2;
constexpr int kPictureWidth = 256;  // the widest a preview is, in logical pixels

QAccessibleInterface* previewAccessible(const QString& className, QObject* object)
{
    if (className != QLatin1String("druvenke::PreviewTooltip"))
        return nullptr;
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::ToolTip);
}

}  // namespace

PreviewTooltip::PreviewTooltip(QWidget* parent)
    : QFrame(parent, Qt::ToolTip | Qt::BypassGraphicsProxyWidget), pictureLabel_(new QLabel(this)),
      errorLabel_(new QLabel(this)), captionLabel_(new QLabel(this))
{
    static const bool factoryInstalled = (QAccessible::installFactory(previewAccessible), true);
    Q_UNUSED(factoryInstalled);

    setObjectName(QStringLiteral("PreviewTooltip"));
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    // The colours of the desktop's tooltips.
    setForegroundRole(QPalette::ToolTipText);
    setBackgroundRole(QPalette::ToolTipBase);
    setAutoFillBackground(true);
    pictureLabel_->setObjectName(QStringLiteral("picture"));
    errorLabel_->setObjectName(QStringLiteral("error"));
    captionLabel_->setObjectName(QStringLiteral("caption"));
    errorLabel_->setAlignment(Qt::AlignCenter);
    errorLabel_->setWordWrap(true);
    // Names and error texts are shown as they are: a label would take a file named
    // "<b>x</b>.png", or an error text with a "<", for rich text.
    errorLabel_->setTextFormat(Qt::PlainText);
    captionLabel_->setTextFormat(Qt::PlainText);
    for (QLabel* label : {pictureLabel_, errorLabel_, captionLabel_})
        label->setForegroundRole(QPalette::ToolTipText);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    layout->setSpacing(kMargin);
    // The window takes the size its contents ask for, wrapped text included.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(pictureLabel_, 0, Qt::AlignHCenter);
    layout->addWidget(errorLabel_, 0, Qt::AlignHCenter);
    layout->addWidget(captionLabel_, 0, Qt::AlignHCenter);
}

// The picture and the error text each have a label of their own, sized anew by every
// preview: one label for both kept the width and wrapping an error had set, and the next
// picture came out 0 pixels high.
void PreviewTooltip::showPicture(const QImage& picture, const QString& caption, const QRect& around)
{
    picture_ = picture;
    pictureLabel_->setPixmap(QPixmap::fromImage(picture));
    pictureLabel_->setFixedSize(picture.deviceIndependentSize().toSize());
    pictureLabel_->show();
    errorLabel_->hide();
    errorLabel_->clear();
    captionLabel_->setText(caption);
    setAccessibleName(caption);
    setAccessibleDescription(QString());
    showBeside(around);
}

void PreviewTooltip::showError(const QString& error, const QString& caption, const QRect& around)
{
    picture_ = QImage();
    pictureLabel_->hide();
    pictureLabel_->clear();
    errorLabel_->setText(error);
    // One line when it fits the width a picture would take, else wrapped to that width.
    const QFontMetrics metrics = errorLabel_->fontMetrics();
    errorLabel_->setFixedWidth(qMin(metrics.horizontalAdvance(error) + 1,
                                    qMax(kPictureWidth, metrics.horizontalAdvance(caption))));
    errorLabel_->show();
    captionLabel_->setText(caption);
    setAccessibleName(caption);
    setAccessibleDescription(error);
    showBeside(around);
}

QString PreviewTooltip::caption() const
{
    return captionLabel_->text();
}

QString PreviewTooltip::errorText() const
{
    return errorLabel_->text();
}

void PreviewTooltip::showBeside(const QRect& around)
{
    adjustSize();
    QPoint at(around.left() + kGap, around.bottom() + 1 + kGap);
    // Kept on the screen: above when there is no room below, moved left at the right edge.
    if (const QScreen* screen = QGuiApplication::screenAt(around.center())) {
        const QRect room = screen->availableGeometry();
        if (at.y() + height() > room.bottom() + 1)
            at.setY(around.top() - kGap - height());
        at.setX(qMax(room.left(), qMin(at.x(), room.right() + 1 - width())));
        at.setY(qMax(room.top(), at.y()));
    }
    move(at);
    const bool wasVisible = isVisible();
    show();
    if (wasVisible) {
        QAccessibleEvent changed(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&changed);
    }
}

}  // namespace druvenke
