#include "window/widgets/glyph_button.h"

#include <algorithm>

#include <QImage>
#include <QRegion>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace druvenke {

namespace {

constexpr int kInnerMargin = 5;
constexpr int kGlyphTop = 2;
constexpr int kCaptionGap = 4;
// The focus ring: 2 pixels wide, inside the bevel's own edge.
constexpr int kFocusInset = 2;
constexpr int kFocusRing = 2;

// One half of the pair, with the key colour made transparent.
QPixmap glyphHalf(const QImage& pair, const QRgb key, int index)
{
    const int side = pair.height();
    QImage half = pair.copy(index * side, 0, side, side).convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < half.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(half.scanLine(y));
        for (int x = 0; x < half.width(); ++x) {
            if ((row[x] | 0xff000000u) == (key | 0xff000000u))
                row[x] = qRgba(0, 0, 0, 0);
        }
    }
    return QPixmap::fromImage(half);
}

}  // namespace

GlyphButton::GlyphButton(const QPixmap& glyphPair, const QString& caption, QWidget* parent)
    : QPushButton(parent), lines_(caption.split(QLatin1Char('\r')))
{
    const QImage pair = glyphPair.toImage();
    if (!pair.isNull()) {
        const QRgb key = pair.pixel(0, pair.height() - 1);
        enabledGlyph_ = glyphHalf(pair, key, 0);
        disabledGlyph_ = glyphHalf(pair, key, 1);
    }
    // The button's text names it for assistive technology and shortcuts; it is drawn by
    // paintEvent, line by line.
    setText(lines_.join(QLatin1Char(' ')));
    // Enter and Return press a focused push button as Space does; Qt does so only for
    // auto-default buttons, which outside a dialog changes nothing else.
    setAutoDefault(true);
}

QSize GlyphButton::sizeHint() const
{
    const QFontMetrics metrics = fontMetrics();
    int width = enabledGlyph_.width();
    for (const QString& line : lines_)
        width = std::max(width, metrics.horizontalAdvance(line));
    const int height =
        kGlyphTop + enabledGlyph_.height() + kCaptionGap + metrics.height() * int(lines_.size());
    return QSize(width, height) + QSize(2 * kInnerMargin, 2 * kInnerMargin);
}

void GlyphButton::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text.clear();
    option.icon = QIcon();
    painter.drawControl(QStyle::CE_PushButtonBevel, option);

    QRect inner = rect().adjusted(kInnerMargin, kInnerMargin, -kInnerMargin, -kInnerMargin);
    if (isDown() || isChecked()) {
        inner.translate(style()->pixelMetric(QStyle::PM_ButtonShiftHorizontal, &option, this),
                        style()->pixelMetric(QStyle::PM_ButtonShiftVertical, &option, this));
    }

    const QPixmap& glyph = isEnabled() ? enabledGlyph_ : disabledGlyph_;
    const int glyphSide = glyph.isNull() ? 0 : glyph.height();
    const int glyphLeft = inner.left() + (inner.width() - glyph.width()) / 2;
    painter.drawPixmap(glyphLeft, inner.top() + kGlyphTop, glyph);

    const QFontMetrics metrics = fontMetrics();
    QRect line(inner.left(), inner.top() + kGlyphTop + glyphSide + kCaptionGap, inner.width(),
               metrics.height());
    for (const QString& text : lines_) {
        painter.drawItemText(line, Qt::AlignHCenter | Qt::AlignTop, palette(), isEnabled(), text,
                             QPalette::ButtonText);
        line.translate(0, metrics.height());
    }

    // The style's own focus frame is faint; a 2-pixel ring in the highlight colour is not.
    if (hasFocus()) {
        const QColor ring = palette().color(QPalette::Highlight);
        const QRect outer = rect().adjusted(kFocusInset, kFocusInset, -kFocusInset, -kFocusInset);
        const QRect inner = outer.adjusted(kFocusRing, kFocusRing, -kFocusRing, -kFocusRing);
        painter.setClipRegion(QRegion(outer).subtracted(inner));
        painter.fillRect(outer, ring);
    }
}

}  // namespace druvenke
