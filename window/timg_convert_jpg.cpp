#include "window/timg_convert_jpg.h"

namespace druvenke {

TImgConvertJPG::TImgConvertJPG(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TImgConvertJPG"));
    setWindowTitle(QStringLiteral("Druvenke fotosh per Tarvoleni ..."));
    resize(584, 412);
}

}  // namespace druvenke
