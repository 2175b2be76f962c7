#include "window/browsing/list_follow.h"

namespace druvenke {

ListFollow::Move ListFollow::decide(FollowCause cause, bool held)
{
    // The window is made and first shown before any run; the run shows its output folder
    // while it still holds the tree.
    if (cause == FollowCause::WindowMade)
        return Move::ShowWorkingDirectory;
    if (cause == FollowCause::FirstShow)
        return Move::ShowTreeFolder;
    if (cause == FollowCause::RunFinished) {
        onRunOutput_ = true;
        return Move::ShowRunOutput;
    }
    // The list keeps up with whatever folder it shows, but a run reads the folder meanwhile.
    if (cause == FollowCause::ListFolderChanged)
        return held ? Move::ReadListFolderLater : Move::ReadListFolderAnew;
    if (held)
        return Move::Stay;

    const bool wasOnRunOutput = onRunOutput_;
    switch (cause) {
    case FollowCause::NodePicked:
    case FollowCause::NodeGone:
    case FollowCause::PickedFromOutside:
        onRunOutput_ = false;
        return Move::ShowTreeFolder;
    case FollowCause::TreeRefreshAsked:
        onRunOutput_ = false;
        return Move::ShowTreeFolderAnew;
    case FollowCause::NodeClicked:
        // A click on another node has been followed already: what is left is a click on the
        // node selected before, a pick only while the list shows something else.
        onRunOutput_ = false;
        return wasOnRunOutput ? Move::ShowTreeFolder : Move::Stay;
    case FollowCause::ListRefreshAsked:
        // The output folder was shown only to see the results; F5 asks for the photos again.
        onRunOutput_ = false;
        return wasOnRunOutput ? Move::ShowTreeFolderAnew : Move::ReadListFolderAnew;
    case FollowCause::FoldersChanged:
        // Whenever the tree's delay runs out, it is no choice of the user's.
        return wasOnRunOutput ? Move::Stay : Move::ShowTreeFolder;
    case FollowCause::ListFolderChanged:
    case FollowCause::WindowMade:
    case FollowCause::FirstShow:
    case FollowCause::RunFinished:
        break;
    }
    return Move::Stay;
}

}  // namespace druvenke
