#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "delivery/paste_handover.h"

namespace ulmora {
namespace {

constexpr ProcessId kTarget = 1200, kHosted = 1300, kHistory = 3400, kNoWindow = 0;
// The target's frame and a window of another process inside it.
const std::vector<ProcessId> kTargets = {kTarget, kHosted};

// What one paste went through: the readers that asked before its Ctrl+V and after it (once the
// text is given, it is on the clipboard as plain data and nobody asks any more).
struct Paste {
    std::vector<ProcessId> before;
    std::vector<ProcessId> after;
};

struct Seen {
    std::vector<bool> given;  // to each reader in order, before and after
    bool readEarly = false;
    bool taken = false;
    bool unconfirmed = false;
    int refused = 0;
};

Seen HandOver(PasteHandOver& handOver, const Paste& paste) {
    Seen seen;
    handOver.Offer(kTargets);
    for (const ProcessId reader : paste.before) seen.given.push_back(handOver.Asked(reader));
    seen.readEarly = handOver.ReadBeforePaste();
    handOver.Pasted();
    for (const ProcessId reader : paste.after) seen.given.push_back(handOver.Asked(reader));
    seen.taken = handOver.Taken();
    seen.unconfirmed = handOver.Unconfirmed();
    seen.refused = handOver.Refused();
    return seen;
}

TEST(PasteHandOver, ShouldGiveTheTextToTheTargetAlone_AndToAReaderWithoutAWindowOnlyAfterTheCtrlV) {
    struct Case {
        const char* name;
        Paste paste;
        std::vector<bool> given;
        bool readEarly;
        bool taken;
        bool unconfirmed;
        int refused;
    };
    const Case cases[] = {
        {"the target alone", {{}, {kTarget}}, {true}, false, true, false, 0},
        {"a window of another process inside the target's frame", {{}, {kHosted}}, {true}, false, true, false, 0},
        {"a history with a window reads first, then the target", {{kHistory}, {kTarget}}, {false, true}, false, true,
         false, 1},
        {"a history with a window after the Ctrl+V too, then the target", {{kHistory}, {kHistory, kTarget}},
         {false, false, true}, false, true, false, 2},
        {"a reader without a window at the change is a history; after the Ctrl+V it may be the target",
         {{kNoWindow}, {kNoWindow}}, {false, true}, false, true, true, 1},
        {"only others read: nobody took it", {{kHistory}, {kHistory}}, {false, false}, false, false, false, 2},
        {"nobody reads at all", {{}, {}}, {}, false, false, false, 0},
        {"the target reads a change before its Ctrl+V: to be offered again", {{kTarget}, {}}, {true}, true, false,
         false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PasteHandOver handOver;
        const Seen seen = HandOver(handOver, c.paste);
        EXPECT_EQ(seen.given, c.given);
        EXPECT_EQ(seen.readEarly, c.readEarly);
        EXPECT_EQ(seen.taken, c.taken);
        EXPECT_EQ(seen.unconfirmed, c.unconfirmed);
        EXPECT_EQ(seen.refused, c.refused);
    }
}

TEST(PasteHandOver, ShouldGiveNothingOnceTakenOrGivenUp_SoThatALateCtrlVPastesNothing) {
    PasteHandOver handOver;
    handOver.Offer(kTargets);
    handOver.Pasted();
    EXPECT_FALSE(handOver.GiveUp());
    EXPECT_FALSE(handOver.Asked(kTarget)) << "a Ctrl+V handled after the paste was given up";
    EXPECT_FALSE(handOver.Taken());

    handOver.Offer(kTargets);
    handOver.Pasted();
    EXPECT_TRUE(handOver.Asked(kTarget));
    EXPECT_FALSE(handOver.Asked(kTarget)) << "the text goes once for one Ctrl+V";
}

TEST(PasteHandOver, ShouldGiveUpOnTheTarget_AfterTwoPastesInARowLeftUnread) {
    // Each paste: read by the target (true) or given up unread (false); and whether that ended it.
    struct Case {
        const char* name;
        std::vector<bool> reads;
        std::vector<bool> givesUp;
    };
    const Case cases[] = {
        {"two unread in a row", {false, false}, {false, true}},
        {"a read between two unread starts the count again", {false, true, false, false}, {false, false, false, true}},
        {"every paste read", {true, true, true}, {false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PasteHandOver handOver;
        std::vector<bool> givesUp;
        for (const bool read : c.reads) {
            handOver.Offer(kTargets);
            handOver.Pasted();
            if (read) {
                ASSERT_TRUE(handOver.Asked(kTarget));
                givesUp.push_back(false);
            } else {
                givesUp.push_back(handOver.GiveUp());
            }
        }
        EXPECT_EQ(givesUp, c.givesUp);
    }
    PasteHandOver handOver;
    handOver.Offer(kTargets);
    handOver.Pasted();
    handOver.GiveUp();
    handOver.Reset();  // the sending stopped and starts again
    handOver.Offer(kTargets);
    handOver.Pasted();
    EXPECT_FALSE(handOver.GiveUp()) << "a new start gives the target its tries again";
}

TEST(PasteHandOver, ShouldCountAReadWithoutAWindow_OnlyOnceTheTargetsCaretMoved) {
    // A history that reads late, after the Ctrl+V, cannot be told from the target; the target's
    // own read may then have found the clipboard held and pasted nothing. Its caret says which.
    struct Case {
        const char* name;
        ProcessId reader;  // who asked after the Ctrl+V (kNoWindow: nobody can tell)
        CaretSign caret;
        bool timeUp;
        PasteRead read;
    };
    const Case cases[] = {
        {"the target itself: its caret does not matter", kTarget, CaretSign::Still, false, PasteRead::Taken},
        {"without a window, the caret moved: the text went in", kNoWindow, CaretSign::Moved, false, PasteRead::Taken},
        {"without a window, the caret still there: wait for it", kNoWindow, CaretSign::Still, false, PasteRead::Waiting},
        {"without a window, the caret still there when the time is over: a late history's read, the target "
         "got nothing",
         kNoWindow, CaretSign::Still, true, PasteRead::NotTaken},
        {"without a window, into a target that shows no caret: nothing better to go by", kNoWindow, CaretSign::Unseen,
         false, PasteRead::Taken},
        {"only a history with a window read", kHistory, CaretSign::Moved, false, PasteRead::Waiting},
        {"only a history with a window read, the time over", kHistory, CaretSign::Moved, true, PasteRead::NotTaken},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PasteHandOver handOver;
        handOver.Offer(kTargets);
        handOver.Pasted();
        handOver.Asked(c.reader);
        EXPECT_EQ(handOver.Read(c.caret, c.timeUp), c.read);
    }
    PasteHandOver handOver;
    handOver.Offer(kTargets);
    handOver.Pasted();
    EXPECT_EQ(handOver.Read(CaretSign::Moved, false), PasteRead::Waiting) << "nobody read: a moved caret proves nothing";
    EXPECT_EQ(handOver.Read(CaretSign::Unseen, true), PasteRead::NotTaken);

    // Each paste read so, the caret never moving: unread ones all the same, and two in a row end it.
    std::vector<bool> givesUp;
    for (int paste = 0; paste < PasteHandOver::kTries; ++paste) {
        handOver.Offer(kTargets);
        handOver.Pasted();
        ASSERT_TRUE(handOver.Asked(kNoWindow));
        ASSERT_EQ(handOver.Read(CaretSign::Still, true), PasteRead::NotTaken);
        givesUp.push_back(handOver.GiveUp());
    }
    EXPECT_EQ(givesUp, (std::vector<bool>{false, true}));
}

TEST(PasteHandOver, ShouldLetTheCtrlVGo_OnlyOnceTheReadersOfTheChangeHaveComeAndGone) {
    struct Case {
        const char* name;
        unsigned long long sinceOffer, sinceAsked;
        bool heldOpen;
        bool settled;
    };
    const Case cases[] = {
        {"just offered", 0, 0, false, false},
        {"nobody came", kOfferSettleMs, kOfferSettleMs, false, true},
        {"a history asked a moment ago", kOfferSettleMs + 5, 5, false, false},
        {"the history that asked has gone", kOfferSettleMs + 5, kOfferQuietMs, false, true},
        {"a history late on a busy machine asks just before the settle is over", kOfferSettleMs - 1, kOfferSettleMs - 1,
         false, false},
        {"someone holds the clipboard open", kOfferSettleMs * 2, kOfferSettleMs * 2, true, false},
        {"a reader that never lets go does not hold the line forever", kOfferSettleMaxMs, 0, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OfferSettled(c.sinceOffer, c.sinceAsked, c.heldOpen), c.settled);
    }
}

}  // namespace
}  // namespace ulmora
