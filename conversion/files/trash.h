// The user's freedesktop.org Trash, as file managers use it: a file moved there can be
// restored from the file manager's Trash with its original path. The freedesktop.org rules are
// followed here rather than through GIO, so that the file is taken from a folder held open,
// never through a path that may lead somewhere else by now.
#pragma once

#include <string>

namespace druvenke {

enum class TrashOutcome {
    Trashed,  // the file is in the Trash now, with its .trashinfo
    Kept,     // no Trash could take it (none can be made, a read-only one, ...): it stays
    Gone,     // there was no such file any more
};

// Moves the file called name in the folder open as folderFd (not followed if it is a link)
// to the Trash of its file system: the home Trash ($XDG_DATA_HOME/Trash, or
// ~/.local/share/Trash when XDG_DATA_HOME is unset, empty or relative) when it lies on the
// home Trash's file system, else the volume's own ($topdir/.Trash/$uid where the
// administrator made a sticky .Trash, else $topdir/.Trash-$uid). folderPath is that folder's
// path (absolute, or relative to the working folder), which the Trash records as where the
// file came from. Never deletes anything and never throws.
TrashOutcome moveToTrash(int folderFd, const std::string& folderPath, const std::string& name);

}  // namespace druvenke
