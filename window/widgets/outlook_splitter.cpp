#include "window/widgets/outlook_splitter.h"

#include <algorithm>

#include <QApplication>
#include <QChildEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "window/colours.h"

namespace druvenke {

namespace {

constexpr int kHandleWidth = 6;
constexpr int kGripDots = 10;
constexpr int kGripSpacing = 4;
constexpr int kGripRise = 20;

}  // namespace

OutlookSplitter::OutlookSplitter(QWidget* parent) : QSplitter(Qt::Horizontal, parent)
{
    setHandleWidth(kHandleWidth);
    setChildrenCollapsible(false);
    setOpaqueResize(true);
}

QSplitterHandle* OutlookSplitter::createHandle()
{
    return new OutlookSplitterHandle(this);
}

void OutlookSplitter::childEvent(QChildEvent* event)
{
    QSplitter::childEvent(event);
    // A child is known for what it is only once constructed, so wait for it to be polished.
    auto* widget = qobject_cast<QWidget*>(event->child());
    if (!event->polished() || !widget || qobject_cast<QSplitterHandle*>(widget))
        return;
    // QSplitter stops a side at its widget's minimum size; a title label or a tree would
    // otherwise stop the drag well before 30.
    if (widget->minimumWidth() == 0)
        widget->setMinimumWidth(kMinimumSide);
    // The first side keeps its width when the splitter is resized; the others take the change.
    const int index = indexOf(widget);
    if (index > 0 && widget->sizePolicy().horizontalStretch() == 0)
        setStretchFactor(index, 1);
}

OutlookSplitterHandle::OutlookSplitterHandle(QSplitter* parent)
    : QSplitterHandle(Qt::Horizontal, parent)
{
    setCursor(Qt::SplitHCursor);
}

void OutlookSplitterHandle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), colours::kSkyBlue);
    const int x = width() / 2 - 1;
    const int top = height() / 2 - kGripRise;
    for (int dot = 0; dot < kGripDots; ++dot) {
        const int y = top + dot * kGripSpacing;
        painter.fillRect(x, y, 2, 2, colours::kDarkShadow);
        painter.fillRect(x + 1, y + 1, 2, 2, Qt::white);
        painter.fillRect(x + 1, y + 1, 1, 1, colours::kSkyBlue);
    }
}

void OutlookSplitterHandle::mousePressEvent(QMouseEvent* event)
{
    const int index = splitter()->indexOf(this);
    if (event->button() != Qt::LeftButton || index < 1)
        return;
    dragging_ = true;
    startWidth_ = splitter()->widget(index - 1)->width();
    startX_ = event->globalPosition().x();
    // Escape must end the drag wherever the keyboard focus is.
    qApp->installEventFilter(this);
}

void OutlookSplitterHandle::mouseMoveEvent(QMouseEvent* event)
{
    if (!dragging_)
        return;
    const int moved = static_cast<int>(event->globalPosition().x() - startX_);
    const int widest = splitter()->width() - kHandleWidth - OutlookSplitter::kMinimumSide;
    const int width = std::clamp(startWidth_ + moved, OutlookSplitter::kMinimumSide,
                                 std::max(OutlookSplitter::kMinimumSide, widest));
    // The first widget starts where the splitter's contents start.
    moveSplitter(splitter()->contentsRect().left() + width);
}

void OutlookSplitterHandle::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        endDrag();
}

bool OutlookSplitterHandle::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        endDrag();
        return true;
    }
    return QSplitterHandle::eventFilter(watched, event);
}

void OutlookSplitterHandle::endDrag()
{
    if (!dragging_)
        return;
    dragging_ = false;
    qApp->removeEventFilter(this);
}

}  // namespace druvenke
