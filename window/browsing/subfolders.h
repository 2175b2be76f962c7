// What the folder tree needs to know of a folder's subfolders, read straight from the file
// system so that a tree of many folders stays cheap to show. Paths and names are the file
// system's bytes, so that a folder whose name is no valid text (an old disk's "caf\xe9") still
// opens.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace druvenke {

// The names of folder's subfolders (links to folders included, hidden ones too), in the
// order a file manager shows them: by displayName, letter case ignored, locale-aware, numbers
// by value. An unreadable folder has none.
QList<QByteArray> subfolderNames(const QByteArray& folder);

// Whether folder has at least one subfolder; stops at the first one it meets.
bool hasSubfolders(const QByteArray& folder);

// folder + "/" + name, without doubling the separator of "/".
QByteArray childPath(const QByteArray& folder, const QByteArray& name);

// A name as file managers show it (GIO's display name): decoded, and one that is no valid
// text shown with replacement characters and " (invalid encoding)".
QString displayName(const QByteArray& name);

}  // namespace druvenke
