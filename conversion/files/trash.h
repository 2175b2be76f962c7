// The user's freedesktop.org Trash, as file managers use it (through GIO): a file moved there
// can be restored from the file manager's Trash with its original path.
#pragma once

#include <string>

namespace druvenke {

enum class TrashOutcome {
    Trashed,  // the file is in the Trash now, with its .trashinfo
    Kept,     // no Trash could take it (none can be made, a read-only one, ...): it stays
    Gone,     // there was no such file any more
};

// Moves the file at path (a regular file, not followed if it is a link) to the Trash of its
// file system: the home Trash ($XDG_DATA_HOME/Trash) on the home's file system, else the
// volume's own. Never deletes anything and never throws.
TrashOutcome moveToTrash(const std::string& path);

}  // namespace druvenke
