// What the file list shows, decided in one place for every cause that can move it: nothing
// else moves the list. Before the first show the list reads the working directory; from then
// on it shows the tree's folder, except after a completed run: then it shows the run's output
// folder until the user picks a folder (a node, even the one selected already, or one from
// outside) or presses F5 in the tree or in the list, which all take it back to the tree's
// folder. A refresh nobody asked for leaves it on the output folder. Whatever folder the list
// shows, a change in it is read anew. While the tree is held (a run goes on, or its end holds
// the tree's notification), nothing but the run moves the list, and a change in its folder
// waits.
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
    ListFolderChanged,  // something changed in the list's folder, perhaps its photos (after
                        // the list's delay, FileList::folderChanged)
    PickedFromOutside,  // druvenke FOLDER, "Open with", a drop: its node is selected
    WindowMade,         // the window is made, before its first show
    FirstShow,          // the window is shown for the first time
    RunFinished,        // a run completed: its output folder is to be shown
};

class ListFollow {
public:
    enum class Move {
        Stay,                  // the list stays as it is
        ShowTreeFolder,        // the list and the folder pane show the tree's selected folder
        ShowTreeFolderAnew,    // the same, the folder read anew even when the list showed it
        ReadListFolderAnew,    // the list's own folder read anew
        ReadListFolderLater,   // the same once the tree is no longer held
        ShowRunOutput,         // the list shows the run's output folder, read anew when it
                               // showed it already and the run put some of its files away
        ShowWorkingDirectory,  // the list shows the working directory
    };

    // What the list does for cause; held says the tree is held (see above). The run's output
    // folder is remembered from RunFinished until a cause takes the list back. What is
    // remembered follows the decision, even when the move then fails.
    Move decide(FollowCause cause, bool held);

private:
    // The list shows a run's output folder rather than the tree's folder.
    bool onRunOutput_ = false;
};

}  // namespace druvenke
