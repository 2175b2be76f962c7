// druvenke: the photo window.
#include <QApplication>

#include "app/first_paint_report.h"
#include "window/timg_convert_jpg.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    druvenke::TImgConvertJPG window;
    druvenke::reportFirstPaintIfAsked(&window);
    window.show();
    return app.exec();
}
