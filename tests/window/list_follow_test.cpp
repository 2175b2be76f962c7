// What the list does for each cause: follow the tree, or stay on a run's output folder until
// the user asks for the photos again; keep up with its own folder, but not during a run.
#include <QtTest>

#include "window/browsing/list_follow.h"

using druvenke::FollowCause;
using druvenke::ListFollow;
using Move = druvenke::ListFollow::Move;

namespace {

constexpr FollowCause kEveryCause[] = {
    FollowCause::NodePicked,        FollowCause::TreeRefreshAsked,  FollowCause::FoldersChanged,
    FollowCause::NodeGone,          FollowCause::NodeClicked,       FollowCause::ListRefreshAsked,
    FollowCause::ListFolderChanged, FollowCause::PickedFromOutside, FollowCause::WindowMade,
    FollowCause::FirstShow,         FollowCause::RunFinished,
};

ListFollow onRunOutput()
{
    ListFollow follow;
    follow.decide(FollowCause::RunFinished, true);
    return follow;
}

// A refresh nobody asked for leaves the list on a run's output folder, and only there.
bool staysOnRunOutput(ListFollow& follow)
{
    return follow.decide(FollowCause::FoldersChanged, false) == Move::Stay;
}

QByteArray causeName(FollowCause cause)
{
    return "cause " + QByteArray::number(static_cast<int>(cause));
}

}  // namespace

class ListFollowTest : public QObject {
    Q_OBJECT
private slots:
    void eachCauseFollowsTheTreeOrLeavesTheOutputFolder()
    {
        struct Case {
            const char* name;
            bool fromRunOutput;
            FollowCause cause;
            Move move;
            bool stillOnRunOutput;
        };
        const Case cases[] = {
            {"another node", true, FollowCause::NodePicked, Move::ShowTreeFolder, false},
            {"the node gone", true, FollowCause::NodeGone, Move::ShowTreeFolder, false},
            {"the same folder from outside", true, FollowCause::PickedFromOutside,
             Move::ShowTreeFolder, false},
            {"the selected node clicked", true, FollowCause::NodeClicked, Move::ShowTreeFolder,
             false},
            {"F5 in the tree", true, FollowCause::TreeRefreshAsked, Move::ShowTreeFolderAnew,
             false},
            {"F5 in the list", true, FollowCause::ListRefreshAsked, Move::ShowTreeFolderAnew,
             false},
            {"folders came or went", true, FollowCause::FoldersChanged, Move::Stay, true},
            {"following: F5 in the list", false, FollowCause::ListRefreshAsked,
             Move::ReadListFolderAnew, false},
            {"following: the selected node clicked", false, FollowCause::NodeClicked, Move::Stay,
             false},
            {"following: folders came or went", false, FollowCause::FoldersChanged,
             Move::ShowTreeFolder, false},
            {"the output folder changed", true, FollowCause::ListFolderChanged,
             Move::ReadListFolderAnew, true},
            {"following: the list's folder changed", false, FollowCause::ListFolderChanged,
             Move::ReadListFolderAnew, false},
            {"the window made", false, FollowCause::WindowMade, Move::ShowWorkingDirectory, false},
            {"the first show", false, FollowCause::FirstShow, Move::ShowTreeFolder, false},
        };
        for (const Case& c : cases) {
            ListFollow follow = c.fromRunOutput ? onRunOutput() : ListFollow();
            const Move move = follow.decide(c.cause, false);
            QVERIFY2(move == c.move, c.name);
            QVERIFY2(staysOnRunOutput(follow) == c.stillOnRunOutput, c.name);
        }
    }

    // While a run goes on or its end holds the tree, only the run moves the list: a change in
    // the list's folder waits, and nothing ends the output folder's view.
    void aHeldTreeMovesNothing()
    {
        for (FollowCause cause : kEveryCause) {
            if (cause == FollowCause::WindowMade || cause == FollowCause::FirstShow ||
                cause == FollowCause::RunFinished)
                continue;
            ListFollow follow = onRunOutput();
            const Move held =
                cause == FollowCause::ListFolderChanged ? Move::ReadListFolderLater : Move::Stay;
            QVERIFY2(follow.decide(cause, true) == held, causeName(cause));
            QVERIFY2(staysOnRunOutput(follow), causeName(cause));
        }
        ListFollow following;
        QCOMPARE(following.decide(FollowCause::RunFinished, true), Move::ShowRunOutput);
        QVERIFY(staysOnRunOutput(following));
    }
};

QTEST_MAIN(ListFollowTest)
#include "list_follow_test.moc"
