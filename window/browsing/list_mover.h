// The one hand that moves the file list: for each cause it does what ListFollow decides.
// It points the list at the tree's selected folder, and the folder pane and the photo folder
// with it; reads the list's folder anew, at once or after the list's delay; or points the list
// at a run's output folder or at the working directory.
#pragma once

#include <QByteArray>

#include "window/browsing/list_follow.h"

namespace druvenke {

class FileList;
class FolderTree;
class StatusPane;

class ListMover {
public:
    ListMover(FolderTree& tree, FileList& list, StatusPane& folderPane);

    // Moves the list, or not, for cause; held says the tree is held (see ListFollow).
    // runOutput is the run's output folder, for RunFinished. A folder that cannot be entered
    // or read throws ConversionError with the I/O error text, the list staying where it was.
    void move(FollowCause cause, bool held, const QByteArray& runOutput = {});

    // The folder the folder pane shows, as the file system spells it: a run's photo folder.
    const QByteArray& photoFolder() const { return photoFolder_; }

private:
    void showTreeFolder();
    void showRunOutput(const QByteArray& folder);

    ListFollow follow_;
    FolderTree& tree_;
    FileList& list_;
    StatusPane& folderPane_;
    QByteArray photoFolder_;
};

}  // namespace druvenke
