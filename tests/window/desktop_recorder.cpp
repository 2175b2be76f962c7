/*
 * Registers this object as the URL handler for each given scheme on construction, appends every
 * URL passed to open, and unsets those handlers on destruction.
 */
#include "tests/window/desktop_recorder.h"

#include <QDesktopServices>

namespace druvenke::test {

DesktopRecorder::DesktopRecorder(const QStringList& schemes) : schemes_(schemes)
{
    for (const QString& scheme : schemes_)
        QDesktopServices::setUrlHandler(scheme, this, "open");
}

DesktopRecorder::~DesktopRecorder()
{
    for (const QString& scheme : schemes_)
        QDesktopServices::unsetUrlHandler(scheme);
}

void DesktopRecorder::open(const QUrl& url)
{
    opened.append(url);
}

}  // namespace druvenke::test
