// Draws the window's pictures: banner.png (254 x 75 with alpha: a photo going into a frame
// beside the service's name, made for a sky-blue background) and glyph.png (the convert
// button's 32 x 16 glyph pair: enabled in colour on the left, disabled in grey on the right,
// magenta marking the transparent pixels). Not part of the program's build: run
// make_pictures.sh after changing it and commit the PNGs.
#include <cstdio>

#include <QDir>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

const QColor kNavy(0, 0, 128);
const QColor kFrameWood(120, 78, 36);
const QColor kFrameLight(196, 150, 84);
const QColor kKey(255, 0, 255);

// A small landscape photo with a white border, centred on the origin.
void drawPhoto(QPainter& p, const QRectF& r)
{
    p.setPen(QPen(QColor(90, 90, 90), 1));
    p.setBrush(Qt::white);
    p.drawRect(r);
    const QRectF scene = r.adjusted(3, 3, -3, -3);
    QLinearGradient sky(scene.topLeft(), scene.bottomLeft());
    sky.setColorAt(0, QColor(70, 140, 220));
    sky.setColorAt(1, QColor(190, 225, 250));
    p.setPen(Qt::NoPen);
    p.setBrush(sky);
    p.drawRect(scene);
    p.setBrush(QColor(255, 210, 60));
    p.drawEllipse(QPointF(scene.right() - scene.width() * 0.25, scene.top() + scene.height() * 0.3),
                  scene.height() * 0.14, scene.height() * 0.14);
    QPainterPath hills;
    hills.moveTo(scene.left(), scene.bottom());
    hills.lineTo(scene.left(), scene.top() + scene.height() * 0.65);
    hills.lineTo(scene.left() + scene.width() * 0.35, scene.top() + scene.height() * 0.35);
    hills.lineTo(scene.left() + scene.width() * 0.6, scene.top() + scene.height() * 0.7);
    hills.lineTo(scene.left() + scene.width() * 0.8, scene.top() + scene.height() * 0.55);
    hills.lineTo(scene.right(), scene.top() + scene.height() * 0.75);
    hills.lineTo(scene.right(), scene.bottom());
    hills.closeSubpath();
    p.setBrush(QColor(60, 150, 70));
    p.drawPath(hills);
}

// A wooden picture frame with an empty (transparent) opening.
void drawFrame(QPainter& p, const QRectF& outer, qreal border)
{
    QPainterPath frame;
    frame.addRect(outer);
    frame.addRect(outer.adjusted(border, border, -border, -border));
    frame.setFillRule(Qt::OddEvenFill);
    QLinearGradient wood(outer.topLeft(), outer.bottomRight());
    wood.setColorAt(0, kFrameLight);
    wood.setColorAt(1, kFrameWood);
    p.setPen(QPen(QColor(70, 40, 15), 1));
    p.setBrush(wood);
    p.drawPath(frame);
}

QImage drawBanner()
{
    QImage banner(254, 75, QImage::Format_ARGB32_Premultiplied);
    banner.fill(Qt::transparent);
    QPainter p(&banner);
    p.setRenderHint(QPainter::Antialiasing);

    // Behind the frame a white glow, then the frame, then the photo sliding into its opening.
    const QRectF frame(52, 8, 58, 58);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 110));
    p.drawRoundedRect(frame.adjusted(-4, -4, 4, 4), 8, 8);
    p.setBrush(QColor(255, 255, 255, 235));
    p.drawRect(frame.adjusted(7, 7, -7, -7));

    // Motion streaks behind the photo.
    p.setPen(QPen(QColor(255, 255, 255, 200), 2, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 3; ++i)
        p.drawLine(QPointF(4 + 4 * i, 30 + 8 * i), QPointF(18 + 2 * i, 30 + 8 * i));

    p.save();
    p.translate(46, 40);
    p.rotate(-10);
    drawPhoto(p, QRectF(-24, -16, 44, 32));
    p.restore();

    drawFrame(p, frame, 7);

    // The arrow into the frame.
    QPainterPath arrow;
    arrow.moveTo(22, 60);
    arrow.lineTo(36, 60);
    arrow.lineTo(36, 55);
    arrow.lineTo(46, 63);
    arrow.lineTo(36, 71);
    arrow.lineTo(36, 66);
    arrow.lineTo(22, 66);
    arrow.closeSubpath();
    p.setPen(QPen(Qt::white, 1.2));
    p.setBrush(QColor(230, 60, 40));
    p.drawPath(arrow);

    // The service's name, as large as fits, navy with a white rim.
    QFont name(QStringLiteral("DejaVu Sans"));
    name.setBold(true);
    const QString text = QStringLiteral("Tarvoleni");
    const int room = 254 - 118 - 4;
    int size = 34;
    for (; size > 10; --size) {
        name.setPixelSize(size);
        if (QFontMetrics(name).horizontalAdvance(text) <= room)
            break;
    }
    QPainterPath letters;
    letters.addText(118, 42, name, text);
    p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(letters);
    p.setPen(Qt::NoPen);
    p.setBrush(kNavy);
    p.drawPath(letters);

    QFont tagline(QStringLiteral("DejaVu Sans"));
    tagline.setPixelSize(11);
    tagline.setBold(true);
    p.setFont(tagline);
    p.setPen(QColor(0, 0, 128));
    p.drawText(QRectF(118, 48, room, 16), Qt::AlignHCenter | Qt::AlignTop,
               QStringLiteral("fotot tuaja ne web"));
    return banner;
}

// One 16 x 16 glyph: an arrow going into a frame that holds a photo.
void drawGlyph(QPainter& p, int left, bool enabled)
{
    const auto tone = [enabled](const QColor& c) {
        if (enabled)
            return c;
        const int grey = 70 + qGray(c.rgb()) / 2;
        return QColor(grey, grey, grey);
    };
    // The frame: a 10 x 12 border, lighter at the top-left.
    p.fillRect(left + 5, 2, 10, 12, tone(kFrameWood));
    p.fillRect(left + 5, 2, 10, 1, tone(kFrameLight));
    p.fillRect(left + 5, 2, 1, 12, tone(kFrameLight));
    // The photo in it: sky, sun and a green hill.
    p.fillRect(left + 7, 4, 6, 8, tone(QColor(110, 170, 235)));
    p.fillRect(left + 11, 5, 1, 1, tone(QColor(255, 210, 60)));
    p.fillRect(left + 7, 9, 6, 3, tone(QColor(60, 150, 70)));
    p.fillRect(left + 8, 8, 3, 1, tone(QColor(60, 150, 70)));
    // The arrow from the left into the frame.
    const QColor arrow = tone(QColor(220, 40, 30));
    p.fillRect(left + 0, 7, 6, 2, arrow);
    p.fillRect(left + 5, 5, 1, 6, arrow);
    p.fillRect(left + 6, 6, 1, 4, arrow);
    p.fillRect(left + 7, 7, 1, 2, arrow);
}

QImage drawGlyphPair()
{
    QImage pair(32, 16, QImage::Format_RGB32);
    pair.fill(kKey);
    QPainter p(&pair);
    drawGlyph(p, 0, true);
    drawGlyph(p, 16, false);
    return pair;
}

bool save(const QImage& image, const QDir& folder, const char* name)
{
    const QString path = folder.filePath(QString::fromLatin1(name));
    if (image.save(path, "PNG"))
        return true;
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QDir folder(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("."));
    const bool ok =
        save(drawBanner(), folder, "banner.png") && save(drawGlyphPair(), folder, "glyph.png");
    return ok ? 0 : 1;
}
