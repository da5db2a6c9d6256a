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

}  // namespace
}  // namespace ulmora
