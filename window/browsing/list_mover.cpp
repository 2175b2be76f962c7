#include "window/browsing/list_mover.h"

#include <QDir>

#include "conversion/files/path_forms.h"
#include "window/browsing/file_list.h"
#include "window/browsing/folder_tree.h"
#include "window/widgets/status_pane.h"

namespace druvenke {
namespace {

// text as a tooltip shows it, literally: Qt shows a tooltip that might be rich text as rich
// text, so it goes escaped into a paragraph that keeps its blanks, and a folder named
// "<b>x</b>" shows as it is named.
QString plainToolTip(const QString& text)
{
    return QStringLiteral("<p style=\"white-space:pre\">") + text.toHtmlEscaped() +
           QStringLiteral("</p>");
}

}  // namespace

ListMover::ListMover(FolderTree& tree, FileList& list, StatusPane& folderPane)
    : tree_(tree), list_(list), folderPane_(folderPane)
{
}

void ListMover::move(FollowCause cause, bool held, const QByteArray& runOutput)
{
    switch (follow_.decide(cause, held)) {
    case ListFollow::Move::Stay:
        break;
    case ListFollow::Move::ShowTreeFolder:
        showTreeFolder();
        break;
    case ListFollow::Move::ShowTreeFolderAnew: {
        const QByteArray before = list_.listFolderBytes();
        showTreeFolder();
        // Another folder has just been read whole.
        if (list_.listFolderBytes() == before)
            list_.refresh();
        break;
    }
    case ListFollow::Move::ReadListFolderAnew:
        list_.refresh();
        break;
    case ListFollow::Move::ReadListFolderLater:
        list_.deferFolderChange();
        break;
    case ListFollow::Move::ShowRunOutput:
        showRunOutput(runOutput);
        break;
    case ListFollow::Move::ShowWorkingDirectory:
        list_.showFolder(QDir::currentPath());
        break;
    }
}

// The folder pane changes only once the list could be pointed at the folder, so that the two
// agree.
void ListMover::showTreeFolder()
{
    const QByteArray folder = tree_.selectedFolder();
    if (!isBlankFolder(folder.toStdString()))
        list_.showFolder(folder);
    photoFolder_ = folder;
    folderPane_.setText(tree_.selectedPath());
    // The pane may show the path with its middle left out.
    folderPane_.setToolTip(plainToolTip(folderPane_.text()));
}

// A list that showed the output folder already is read anew only if the run put away files of
// its rows.
void ListMover::showRunOutput(const QByteArray& folder)
{
    const QByteArray before = list_.listFolderBytes();
    list_.showFolder(folder);
    if (list_.listFolderBytes() == before)
        list_.rereadIfRowsWent();
}

}  // namespace druvenke
