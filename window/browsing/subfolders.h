// What the folder tree needs to know of a folder's subfolders, read straight from the file
// system so that a tree of many folders stays cheap to show.
#pragma once

#include <QString>
#include <QStringList>

namespace druvenke {

// The names of folder's subfolders (links to folders included, hidden ones too), in the
// order a file manager shows them: letter case ignored, locale-aware, numbers by value.
// An unreadable folder has none.
QStringList subfolderNames(const QString& folder);

// Whether folder has at least one subfolder; stops at the first one it meets.
bool hasSubfolders(const QString& folder);

// folder + "/" + name, without doubling the separator of "/".
QString childPath(const QString& folder, const QString& name);

}  // namespace druvenke
