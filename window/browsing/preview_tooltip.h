// The preview tooltip of the file list: a tooltip window holding a photo's picture, or the
// text of the error that kept it from being decoded, above a caption that names the photo.
// Assistive technology sees a tool tip named by the caption, described by the error text. The
// labels are named "picture", "error" and "caption"; only one of the first two shows. Texts
// and names show as plain text, never as rich text.
#pragma once

#include <QFrame>
#include <QImage>
#include <QString>

class QLabel;

namespace druvenke {

class PreviewTooltip : public QFrame {
    Q_OBJECT
public:
    explicit PreviewTooltip(QWidget* parent = nullptr);

    // Shows picture (at its device pixel ratio) just below around, a rectangle in global
    // coordinates that it must not cover (the pointer's, or a row's), or above it when the
    // screen has no room below.
    void showPicture(const QImage& picture, const QString& caption, const QRect& around);
    // The same with error where the picture would be.
    void showError(const QString& error, const QString& caption, const QRect& around);

    QString caption() const;
    QString errorText() const;
    // The picture shown, or a null image while the error text is.
    QImage picture() const { return picture_; }

private:
    void showBeside(const QRect& around);

    QLabel* pictureLabel_;
    QLabel* errorLabel_;
    QLabel* captionLabel_;
    QImage picture_;
};

}  // namespace druvenke
