// What the list does for each cause: follow the tree, or stay on a run's output folder until
// the user asks for the photos again.
#include <QtTest>

#include "window/browsing/list_follow.h"

using druvenke::FollowCause;
using druvenke::ListFollow;
using Move = druvenke::ListFollow::Move;

namespace {

constexpr FollowCause kEveryCause[] = {
    FollowCause::NodePicked,        FollowCause::TreeRefreshAsked, FollowCause::FoldersChanged,
    FollowCause::NodeGone,          FollowCause::NodeClicked,      FollowCause::ListRefreshAsked,
    FollowCause::PickedFromOutside, FollowCause::FirstShow,        FollowCause::RunOutputShown,
};

ListFollow onRunOutput()
{
    ListFollow follow;
    follow.decide(FollowCause::RunOutputShown, true);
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
        };
        for (const Case& c : cases) {
            ListFollow follow = c.fromRunOutput ? onRunOutput() : ListFollow();
            const Move move = follow.decide(c.cause, false);
            QVERIFY2(move == c.move, c.name);
            QVERIFY2(staysOnRunOutput(follow) == c.stillOnRunOutput, c.name);
        }
    }

    // While a run goes on or its end holds the tree, only the run moves the list, and nothing
    // ends the output folder's view.
    void aHeldTreeMovesNothing()
    {
        for (FollowCause cause : kEveryCause) {
            if (cause == FollowCause::FirstShow || cause == FollowCause::RunOutputShown)
                continue;
            ListFollow follow = onRunOutput();
            QVERIFY2(follow.decide(cause, true) == Move::Stay, causeName(cause));
            QVERIFY2(staysOnRunOutput(follow), causeName(cause));
        }
        ListFollow following;
        QCOMPARE(following.decide(FollowCause::RunOutputShown, true), Move::Stay);
        QVERIFY(staysOnRunOutput(following));
    }
};

QTEST_MAIN(ListFollowTest)
#include "list_follow_test.moc"
