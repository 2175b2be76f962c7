#include "window/browsing/subfolders.h"

#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>

#include <QCollator>
#include <QFile>

#include "conversion/directory_entry.h"

namespace druvenke {
namespace {

bool isDotEntry(const char* name)
{
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// Calls visit(name) for each subfolder until it returns false.
template <typename Visit>
void forEachSubfolder(const QString& folder, Visit visit)
{
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return;
    while (const dirent* entry = ::readdir(dir)) {
        if (!isDotEntry(entry->d_name) && entryIsOfType(::dirfd(dir), *entry, S_IFDIR) && !visit(entry->d_name))
            break;
    }
    ::closedir(dir);
}

}  // namespace

QStringList subfolderNames(const QString& folder)
{
    QStringList names;
    forEachSubfolder(folder, [&names](const char* name) {
        names.push_back(QFile::decodeName(name));
        return true;
    });
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(true);
    std::sort(names.begin(), names.end(), [&collator](const QString& a, const QString& b) {
        const int order = collator.compare(a, b);
        return order != 0 ? order < 0 : a < b;
    });
    return names;
}

bool hasSubfolders(const QString& folder)
{
    bool found = false;
    forEachSubfolder(folder, [&found](const char*) {
        found = true;
        return false;
    });
    return found;
}

QString childPath(const QString& folder, const QString& name)
{
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

}  // namespace druvenke
