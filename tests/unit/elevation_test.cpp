// Targets that run as administrator: when keys would be dropped, what starting again as
// administrator does for each answer, the arguments the new Ulmora gets, and which file it may
// delete after reading.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/elevation.h"

namespace ulmora {
namespace {

// Windows integrity levels, where a larger number means more rights, so two levels can be compared
// as plain integers.
constexpr std::uint32_t kMedium = 0x2000, kHigh = 0x3000, kSystem = 0x4000, kLow = 0x1000;

TEST(Elevation, TargetAboveProgram_OnlyWhenBothLevelsAreKnownAndTheTargetsIsHigher) {
    struct Case {
        std::optional<std::uint32_t> target, own;
        bool above;
    };
    // Equal levels do not count as above, and an unknown level on either side gives false, so no
    // restart is suggested on a guess. In the failure text an unknown level prints as 0.
    const Case cases[] = {
        {kHigh, kMedium, true},    {kSystem, kHigh, true},      {kMedium, kMedium, false}, {kHigh, kHigh, false},
        {kMedium, kHigh, false},   {kLow, kMedium, false},      {std::nullopt, kMedium, false},
        {kHigh, std::nullopt, false}, {std::nullopt, std::nullopt, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TargetAboveProgram(c.target, c.own), c.above)
            << (c.target ? *c.target : 0) << " " << (c.own ? *c.own : 0);
}

// The space and the Chinese character are deliberate test data: the path must survive being quoted
// into an argument string and parsed back. The closing backslash lets a file name be appended
// directly.
const Text kTemp = u"C:\\Users\\张 三\\AppData\\Local\\Temp\\";

// Plays the user and the system for OfferElevatedRestart. The fields yes, saves and start choose
// how each step turns out, and every override logs its name, so the tests can check where the
// sequence stops.
class FakeElevation final : public ElevationPlatform {
public:
    bool yes = true;
    bool saves = true;
    ElevatedStart start{ElevatedStart::Outcome::Started, 0};
    std::vector<std::string> calls;
    Text arguments;
    std::vector<Text> messages;

    // The expectation sits inside the fake, so each test that reaches the question also checks its
    // wording.
    bool AskYesNo(const Text& question) override {
        calls.push_back("ask");
        EXPECT_EQ(question, kElevationQuestion);
        return yes;
    }
    std::optional<Text> SaveTemporaryScheme() override {
        calls.push_back("save");
        if (!saves) return std::nullopt;
        // RemoveFile expects this same path, which ties the removal to the file that was saved and
        // to no other.
        return kTemp + RestartFileName(4242, 7);
    }
    ElevatedStart StartElevated(const Text& args) override {
        calls.push_back("start");
        arguments = args;
        return start;
    }
    void RemoveFile(const Text& path) override {
        calls.push_back("remove");
        EXPECT_EQ(path, kTemp + RestartFileName(4242, 7));
    }
    void CloseProgram() override { calls.push_back("close"); }
    void ShowMessage(const Text& text) override {
        calls.push_back("message");
        messages.push_back(text);
    }
};

TEST(Elevation, Yes_ShouldStartTheProgramAgainWithTheSchemeAndStartThenClose) {
    FakeElevation platform;
    OfferElevatedRestart(platform);
    // The program closes only after the start succeeded. There is no "remove" here, because the
    // new program still has to read the saved file.
    EXPECT_EQ(platform.calls, (std::vector<std::string>{"ask", "save", "start", "close"}));
    // The new program reads exactly this: /start and the 方案, whose path has spaces.
    const StartRequest request = ParseStartRequest(u"\"C:\\Program Files\\Ulmora.exe\" " + platform.arguments);
    EXPECT_TRUE(request.start);
    // The name is spelled out instead of being built with RestartFileName, which pins its format:
    // 4242 and 7 give Ulmora-restart-4242-7.ulmora. Getting a single path back shows that the
    // space did not split it.
    EXPECT_EQ(request.paths, std::vector<Text>{kTemp + u"Ulmora-restart-4242-7.ulmora"});
}

TEST(Elevation, EveryOtherAnswer_ShouldKeepEverythingAndLeaveNoFileBehind) {
    FakeElevation no;
    no.yes = false;
    OfferElevatedRestart(no);
    // Declining the question ends everything before a file is written, so there is nothing to
    // remove and nothing to report.
    EXPECT_EQ(no.calls, std::vector<std::string>{"ask"});

    FakeElevation unsaved;
    unsaved.saves = false;  // the save said why
    OfferElevatedRestart(unsaved);
    EXPECT_EQ(unsaved.calls, (std::vector<std::string>{"ask", "save"}));

    FakeElevation declined;
    // 1223 is the Windows code for an operation cancelled by the user. This outcome has a message
    // of its own that leaves the number out, whereas the failed start below shows its code.
    declined.start = {ElevatedStart::Outcome::Declined, 1223};
    OfferElevatedRestart(declined);
    // The saved file is removed before the message is shown, so it does not stay on disk while the
    // user reads. "close" is absent: the running program goes on.
    EXPECT_EQ(declined.calls, (std::vector<std::string>{"ask", "save", "start", "remove", "message"}));
    EXPECT_EQ(declined.messages, std::vector<Text>{u"没有以管理员身份重新启动 Ulmora：已取消。加载的内容和设置都没有变。"});

    FakeElevation failed;
    failed.start = {ElevatedStart::Outcome::Failed, 1155};
    OfferElevatedRestart(failed);
    EXPECT_EQ(failed.calls, (std::vector<std::string>{"ask", "save", "start", "remove", "message"}));
    EXPECT_EQ(failed.messages,
              std::vector<Text>{u"无法以管理员身份重新启动 Ulmora（错误代码 1155）。加载的内容和设置都没有变。"});
}

TEST(Elevation, IsRestartFile_OnlyForTheProgramsOwnNameInTheTemporaryFolder) {
    const Text temp = u"C:\\Users\\张 三\\AppData\\Local\\Temp";
    struct Case {
        Text path;
        bool ours;
    };
    // The whole name must match, ignoring the case of ASCII letters, and both numbers must be
    // present and fit 32 bits: UINT32_MAX passes, 99999999999 does not. The file must lie directly
    // in the folder, so a subfolder, a ".." step and a folder whose name merely begins the same,
    // TempX, are all refused. This matters because a match decides whether a file may be deleted.
    const Case cases[] = {
        {temp + u"\\" + RestartFileName(4242, 7), true},
        {temp + u"\\" + RestartFileName(UINT32_MAX, UINT32_MAX), true},
        {u"c:\\users\\张 三\\appdata\\local\\temp\\ULMORA-RESTART-1-2.ULMORA", true},
        {temp + u"\\Ulmora-restart-1-2.ulmora.txt", false},
        {temp + u"\\Ulmora-restart-1.ulmora", false},
        {temp + u"\\Ulmora-restart--2.ulmora", false},
        {temp + u"\\Ulmora-restart-1-.ulmora", false},
        {temp + u"\\Ulmora-restart-1-2x.ulmora", false},
        {temp + u"\\Ulmora-restart-99999999999-2.ulmora", false},
        {temp + u"\\x-Ulmora-restart-1-2.ulmora", false},
        {temp + u"\\sub\\Ulmora-restart-1-2.ulmora", false},
        {temp + u"\\..\\Ulmora-restart-1-2.ulmora", false},
        {temp + u"\\喊话.ulmora", false},
        {temp + u"X\\Ulmora-restart-1-2.ulmora", false},
        {u"D:\\方案\\Ulmora-restart-1-2.ulmora", false},
        {u"Ulmora-restart-1-2.ulmora", false},
        {temp, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsRestartFile(c.path, temp), c.ours) << std::string(c.path.begin(), c.path.end());
        // The folder may be given with or without its closing backslash, and the answer must be
        // the same for both.
        EXPECT_EQ(IsRestartFile(c.path, temp + u"\\"), c.ours) << "with the closing backslash";
    }
    // An empty folder matches nothing. Without this rule, an empty prefix followed by a backslash
    // would accept a file in the root.
    EXPECT_FALSE(IsRestartFile(u"\\Ulmora-restart-1-2.ulmora", u""));
}

}  // namespace
}  // namespace ulmora
