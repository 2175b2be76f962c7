// The convert button: a push button showing a 16 x 16 glyph above a caption of one or more
// lines. The glyph pair is 32 x 16: the left half is shown while the button is enabled, the
// right half while it is disabled; pixels of the pair's lower-left pixel's colour are
// transparent. A "\r" in the caption starts a new line. Space, Enter and Return press it while
// it has the focus, which a 2-pixel ring in the highlight colour shows.
#pragma once

#include <QPixmap>
#include <QPushButton>
#include <QStringList>

namespace druvenke {

class GlyphButton : public QPushButton {
public:
    GlyphButton(const QPixmap& glyphPair, const QString& caption, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap enabledGlyph_;
    QPixmap disabledGlyph_;
    QStringList lines_;
};

}  // namespace druvenke
