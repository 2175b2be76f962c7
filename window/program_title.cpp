#include "window/program_title.h"

#include <QFileInfo>

namespace druvenke {

QString programTitle(const QString& programFile)
{
    QString name = QFileInfo(programFile).fileName();
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    if (name.isEmpty())
        return name;
    // Program files are lower case here by custom; the title still starts with a capital.
    return name.left(1).toUpper() + name.mid(1).toLower();
}

}  // namespace druvenke
