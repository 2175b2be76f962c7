// The program's one window.
#pragma once

#include <QWidget>

namespace druvenke {

class TImgConvertJPG : public QWidget {
    Q_OBJECT
public:
    explicit TImgConvertJPG(QWidget* parent = nullptr);
};

}  // namespace druvenke
