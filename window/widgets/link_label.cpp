/*
 * Every way of activating the label ends in open(): a left click tracked by LeftClick across press
 * and release, a press key, and the action of the accessible interface the factory builds. Only a
 * successful open changes state, setting visited_ and recolouring through showColour.
 */
#include "window/widgets/link_label.h"

#include <QAccessible>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QMouseEvent>

#include "window/accessibility/clickable_accessible.h"
#include "window/colours.h"
#include "window/desktop_url.h"
#include "window/widgets/focus_outline.h"
#include "window/window_font.h"

namespace druvenke {

namespace {

QAccessibleInterface* linkLabelAccessible(const QString& className, QObject* object)
{
    // Returning null for any other class leaves it to Qt's other factories.
    if (className != QLatin1String("druvenke::LinkLabel"))
        return nullptr;
    auto* label = static_cast<LinkLabel*>(object);
    return new ClickableAccessible(label, [label] { label->open(); });
}

}  // namespace

LinkLabel::LinkLabel(const QString& caption, const QString& address, QWidget* parent)
    : QLabel(caption, parent), address_(address)
{
    // The comma expression runs installFactory on the first construction only, since a
    // function-local static is initialised once.
    static const bool factoryInstalled = (QAccessible::installFactory(linkLabelAccessible), true);
    Q_UNUSED(factoryInstalled);

    QFont font = windowFontBold();
    font.setUnderline(true);
    setFont(font);
    setTextFormat(Qt::PlainText);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(caption);
    showColour();
}

QString LinkLabel::address() const
{
    return address_;
}

bool LinkLabel::visited() const
{
    return visited_;
}

bool LinkLabel::open()
{
    QString target = address_.trimmed();
    if (target.isEmpty())
        target = text().trimmed();
    if (target.isEmpty())
        return false;
    const QUrl address = desktopUrl(target);
    if (!QDesktopServices::openUrl(address)) {
        emit openFailed(address);
        return false;
    }
    visited_ = true;
    showColour();
    return true;
}

void LinkLabel::mousePressEvent(QMouseEvent* event)
{
    click_.press(*event);
    QLabel::mousePressEvent(event);
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* event)
{
    // Release always clears the pressed state, so a second release without a press cannot open
    // again.
    const bool click = click_.release(*event, rect());
    QLabel::mouseReleaseEvent(event);
    if (click)
        open();
}

void LinkLabel::keyPressEvent(QKeyEvent* event)
{
    // Press keys are handled here and not passed to QLabel.
    if (isPressKey(*event))
        open();
    else
        QLabel::keyPressEvent(event);
}

void LinkLabel::paintEvent(QPaintEvent* event)
{
    QLabel::paintEvent(event);
    // The outline is drawn after the text and in the text colour, so it turns purple with the
    // text.
    paintFocusOutline(*this, palette().color(QPalette::WindowText));
}

void LinkLabel::showColour()
{
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, visited_ ? colours::kPurple : colours::kNavy);
    setPalette(colours);
}

}  // namespace druvenke
