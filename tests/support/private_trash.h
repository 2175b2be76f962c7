// A Trash of the tests' own. A file goes to the home Trash ($XDG_DATA_HOME/Trash) when it
// lies on that Trash's file system, so HOME and XDG_DATA_HOME point into a temporary folder
// beside the TempFolders for the rest of the process: no test run ever fills the user's Trash.
// Made once, before any run, and shared, so that every program a test starts inherits both.
#pragma once

#include <string>
#include <vector>

namespace druvenke::test {

class PrivateTrash {
public:
    // Sets HOME and XDG_DATA_HOME on first use; the folder goes when the process ends.
    static PrivateTrash& instance();

    // $XDG_DATA_HOME/Trash.
    std::string folder() const;
    // $HOME.
    std::string home() const { return home_; }
    // Removes the Trash and everything in it; a run makes it again when it next needs it.
    void empty() const;
    // Puts a plain file where the Trash belongs, so that no Trash can be made (as a read-only
    // one would do for a user who is not root). empty() takes it away again.
    void block() const;

    struct Entry {
        std::string name;          // in Trash/files
        std::string originalPath;  // the .trashinfo's Path, unescaped
        bool hasDeletionDate = false;
    };
    // What the Trash holds, sorted by name: files without .trashinfo are left out.
    std::vector<Entry> entries() const;

private:
    PrivateTrash();
    ~PrivateTrash();
    std::string home_;
};

}  // namespace druvenke::test
