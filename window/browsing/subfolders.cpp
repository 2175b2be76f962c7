/*
 * Lists and names a folder's subfolders straight from the directory entries. forEachSubfolder
 * walks the entries, skips "." and "..", and hands each folder's name to a visitor until the
 * visitor returns false. subfolderNames collects every name and sorts it by its display name.
 * hasSubfolders stops at the first folder it meets.
 */
#include "window/browsing/subfolders.h"

#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>

#include <QCollator>

#include <glib.h>

#include "conversion/photos/directory_entry.h"

namespace druvenke {
namespace {

bool isDotEntry(const char* name)
{
    // Only "." and ".." match, so hidden names such as ".cache" stay.
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// Calls visit(name) for each subfolder until it returns false.
template <typename Visit>
void forEachSubfolder(const QByteArray& folder, Visit visit)
{
    DIR* dir = ::opendir(folder.constData());
    // A folder that cannot be opened makes no visit calls, so it has no subfolders.
    if (!dir)
        return;
    while (const dirent* entry = ::readdir(dir)) {
        // visit runs only for folders, and returning false from it ends the walk.
        if (!isDotEntry(entry->d_name) && entryIsOfType(::dirfd(dir), *entry, S_IFDIR) &&
            !visit(entry->d_name))
            break;
    }
    ::closedir(dir);
}

}  // namespace

QList<QByteArray> subfolderNames(const QByteArray& folder)
{
    // The raw bytes travel with their display name: the sort uses the name, the result returns the
    // bytes.
    struct Named {
        QByteArray name;
        QString shown;
    };
    QList<Named> found;
    forEachSubfolder(folder, [&found](const char* name) {
        found.push_back({QByteArray(name), displayName(name)});
        return true;
    });
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(true);
    std::sort(found.begin(), found.end(), [&collator](const Named& a, const Named& b) {
        const int order = collator.compare(a.shown, b.shown);
        // Two names that show alike, such as "A" and "a" with case ignored, are ordered by their
        // bytes, so the order never depends on how the directory happened to list them.
        return order != 0 ? order < 0 : a.name < b.name;
    });
    QList<QByteArray> names;
    names.reserve(found.size());
    for (const Named& named : found)
        names.push_back(named.name);
    return names;
}

bool hasSubfolders(const QByteArray& folder)
{
    bool found = false;
    forEachSubfolder(folder, [&found](const char*) {
        found = true;
        return false;
    });
    return found;
}

QByteArray childPath(const QByteArray& folder, const QByteArray& name)
{
    // "/" with "usr" gives "/usr"; "/home" with "x" gives "/home/x".
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

QString displayName(const QByteArray& name)
{
    char* shown = g_filename_display_name(name.constData());
    QString text = QString::fromUtf8(shown);
    g_free(shown);
    // As GIO's display name (and so the file manager) marks it.
    char* valid = g_filename_to_utf8(name.constData(), name.size(), nullptr, nullptr, nullptr);
    if (valid == nullptr)
        text += QStringLiteral(" (invalid encoding)");
    g_free(valid);
    return text;
}

}  // namespace druvenke
