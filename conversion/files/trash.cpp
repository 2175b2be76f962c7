#include "conversion/files/trash.h"

#include <gio/gio.h>

namespace druvenke {

TrashOutcome moveToTrash(const std::string& path)
{
    // The local file system alone: the default VFS would load desktop modules that talk to a
    // session bus, which a terminal or a test run may not have.
    GFile* file = g_vfs_get_file_for_path(g_vfs_get_local(), path.c_str());
    GError* error = nullptr;
    TrashOutcome outcome = TrashOutcome::Trashed;
    if (!g_file_trash(file, nullptr, &error)) {
        outcome = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_NOT_FOUND) ? TrashOutcome::Gone
                                                                           : TrashOutcome::Kept;
        g_error_free(error);
    }
    g_object_unref(file);
    return outcome;
}

}  // namespace druvenke
