// Whether the file list follows the folder tree, decided in one place for every cause that can
// move it. The list shows the tree's folder, except after a completed run: then it shows the
// run's output folder until the user picks a folder (a node, even the one selected already, or
// one from outside) or presses F5 in the tree or in the list, which all take it back to the
// tree's folder. A refresh nobody asked for leaves it on the output folder. While the tree is
// held (a run goes on, or its end holds the tree's notification), nothing but the run moves
// the list.
#pragma once

namespace druvenke {

// What may move the list. The tree announces the first four (FolderTree::changed).
enum class FollowCause {
    NodePicked,         // the tree's selection moved to another node: a click, a key, a collapse
                        // that hid the selection, FolderTree::selectFolder
    TreeRefreshAsked,   // the tree refreshed on request: F5 in the tree
    FoldersChanged,     // the tree refreshed for folders or volumes that came or went, and the
                        // same node is selected again
    NodeGone,           // the same refresh, but the selected node went: its nearest remaining
                        // ancestor is selected
    NodeClicked,        // a click on a node, after the NodePicked it may have caused
    ListRefreshAsked,   // F5 in the list
    PickedFromOutside,  // druvenke FOLDER, "Open with", a drop: its node is selected
    FirstShow,          // the window is shown for the first time
    RunOutputShown,     // a completed run has pointed the list at its output folder itself
};

class ListFollow {
public:
    enum class Move {
        Stay,                // the list stays as it is
        ShowTreeFolder,      // the list and the folder pane show the tree's selected folder
        ShowTreeFolderAnew,  // the same, the folder read anew even when the list showed it
        ReadListFolderAnew,  // the list's own folder read anew
    };

    // What the list does for cause; held says the tree is held (see above). The run's output
    // folder is remembered from RunOutputShown until a cause takes the list back.
    Move decide(FollowCause cause, bool held);

private:
    // The list shows a run's output folder rather than the tree's folder.
    bool onRunOutput_ = false;
};

}  // namespace druvenke
