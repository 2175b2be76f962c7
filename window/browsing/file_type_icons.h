// The small icon of a file's type, looked up in the desktop's icon theme once per extension
// and kept for as long as this object lives.
#pragma once

#include <QHash>
#include <QIcon>
#include <QMimeDatabase>
#include <QString>

namespace druvenke {

class FileTypeIcons {
public:
    QIcon iconFor(const QString& fileName);

private:
    QMimeDatabase mimeTypes_;
    QHash<QString, QIcon> byExtension_;
};

}  // namespace druvenke
