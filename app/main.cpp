// druvenke: the photo window.
#include <QApplication>

#include "window/timg_convert_jpg.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    druvenke::TImgConvertJPG window;
    window.show();
    return app.exec();
}
