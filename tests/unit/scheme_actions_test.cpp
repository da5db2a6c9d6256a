// Opening and saving a 方案 from the window: refused while sending, nothing changed by a file that
// cannot be read or is no 方案, the settings of an opened 方案 stored as the user's own, the line
// limit's notice, and a failed save that says why.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/scheme_actions.h"
#include "tests/unit/content_fakes.h"

namespace ulmora {
namespace {

// Settings store kept in a map. Numbers are stored as their decimal digits, so ReadNumber and
// ReadText look at the same entry, and a test can compare or inspect one kind of value.
class MemoryStore final : public SettingsStore {
public:
    std::map<std::string, Text> values;
    // Makes both kinds of write fail, since WriteNumber goes through WriteText. Reads go on
    // working, and the values already stored stay as they are.
    bool refuseWrites = false;

    std::optional<std::uint32_t> ReadNumber(std::string_view key) override {
        const auto found = values.find(std::string(key));
        if (found == values.end()) return std::nullopt;
        return ParseSettingNumber(found->second, UINT32_MAX);
    }
    std::optional<Text> ReadText(std::string_view key) override {
        const auto found = values.find(std::string(key));
        // The second branch is wrapped in an optional because nullopt and a Text have no common
        // type for the conditional operator.
        return found == values.end() ? std::nullopt : std::optional<Text>(found->second);
    }
    bool WriteNumber(std::string_view key, std::uint32_t value) override {
        const std::string digits = std::to_string(value);
        return WriteText(key, Text(digits.begin(), digits.end()));
    }
    bool WriteText(std::string_view key, const Text& value) override {
        if (refuseWrites) return false;
        values[std::string(key)] = value;
        return true;
    }
};

// Stands in for the main window. A test fills files, current and the failure switches before the
// call, then looks at applied, written, store and messages to see what the action did.
class FakeWindow final : public SchemePlatform {
public:
    bool sending = false;
    std::map<Text, FileBytes> files;
    Scheme current;
    std::vector<Scheme> applied;
    MemoryStore store;
    // When set, ReplaceFile returns this text as its reason and records nothing, so written holds
    // successful saves only.
    std::optional<Text> replaceFailure;
    std::map<Text, std::string> written;
    std::vector<Text> messages;
    int reads = 0;

    bool SendingRuns() override { return sending; }
    FileBytes ReadWholeFile(const Text& path) override {
        ++reads;
        const auto found = files.find(path);
        // A path without an entry reads as NotFound, so a test stages a missing file by leaving it
        // out of the map.
        return found == files.end() ? FileBytes{ReadFailure::NotFound, 2, {}} : found->second;
    }
    Text FromAnsi(std::string_view bytes) override { return testing::FromGbk(bytes); }
    Scheme CurrentScheme() override { return current; }
    void ApplyScheme(const Scheme& scheme) override { applied.push_back(scheme); }
    SettingsStore& UserSettingsStore() override { return store; }
    std::optional<Text> ReplaceFile(const Text& path, const std::string& bytes) override {
        if (replaceFailure) return replaceFailure;
        written[path] = bytes;
        return std::nullopt;
    }
    void ShowMessage(const Text& text, unsigned) override { messages.push_back(text); }
};

const Text kPath = u"D:\\喊话 方案\\喊话.ulmora";

// A scheme whose settings differ from a fresh one in several places, so that a value lost on the
// way shows up in a comparison. Its next line, 2, is the last of the two lines and therefore still
// in range.
Scheme Sample() {
    Scheme s;
    s.lines = {u"第一行", u"第二行"};
    s.target = u"游戏窗口";
    s.interval = u"2.5";
    s.mode = ShoutMode::Random;
    s.settings.delivery = Delivery::Paste;
    s.settings.run = {5, 0, 30, 3, false, true, true};
    s.next = 2;
    return s;
}

TEST(OpenScheme, WhileSending_ShouldBeRefusedAndChangeNothing) {
    FakeWindow window;
    window.sending = true;
    // The file itself is good, so the refusal can come only from the sending.
    window.files[kPath] = {ReadFailure::None, 0, WriteScheme(Sample()).bytes};
    EXPECT_FALSE(OpenScheme(kPath, window));
    EXPECT_EQ(window.messages, std::vector<Text>{u"请先停止自动喊话，再打开方案。"});
    EXPECT_TRUE(window.applied.empty());
    EXPECT_TRUE(window.store.values.empty());
}

TEST(OpenScheme, AFileThatCannotBeOpened_ShouldChangeNothingAndSayWhy) {
    FakeWindow window;
    window.files[u"C:\\内容.txt"] = {ReadFailure::None, 0, "第一行\r\n第二行\r\n"};
    window.files[u"C:\\占用.ulmora"] = {ReadFailure::InUse, 32, {}};
    const std::pair<Text, Text> cases[] = {
        {u"C:\\没有.ulmora", u"无法打开方案“C:\\没有.ulmora”：文件不存在"},
        {u"C:\\占用.ulmora", u"无法打开方案“C:\\占用.ulmora”：文件正被其他程序占用"},
        {u"C:\\内容.txt", u"无法打开方案“C:\\内容.txt”：不是 Ulmora 方案文件"},
    };
    for (const auto& [path, message] : cases) {
        // One window serves all three cases; without this the messages of the earlier ones would
        // pile up. The applied and stored lists are left to collect, and are checked once after
        // the loop.
        window.messages.clear();
        EXPECT_FALSE(OpenScheme(path, window));
        EXPECT_EQ(window.messages, std::vector<Text>{message});
    }
    EXPECT_TRUE(window.applied.empty());
    EXPECT_TRUE(window.store.values.empty());
}

TEST(OpenScheme, AScheme_ShouldReplaceTheWindowAndBecomeTheStoredSettings) {
    FakeWindow window;
    window.files[kPath] = {ReadFailure::None, 0, WriteScheme(Sample()).bytes};
    EXPECT_TRUE(OpenScheme(kPath, window));
    ASSERT_EQ(window.applied.size(), 1u);
    EXPECT_EQ(window.applied[0], Sample());
    // Reads the settings back through the store, which shows that they were saved for the next
    // start and not just applied to the window.
    EXPECT_EQ(LoadUserSettings(window.store), Sample().settings);
    EXPECT_TRUE(window.messages.empty());
}

TEST(OpenScheme, SettingsThatCannotBeStored_ShouldStillOpenAndSaySo) {
    FakeWindow window;
    window.store.refuseWrites = true;
    window.files[kPath] = {ReadFailure::None, 0, WriteScheme(Sample()).bytes};
    EXPECT_TRUE(OpenScheme(kPath, window));
    // The scheme is applied although every write fails. The result is still true, and the message
    // reports only the part that was not kept.
    EXPECT_EQ(window.applied.size(), 1u);
    EXPECT_EQ(window.messages,
              std::vector<Text>{u"方案已打开，但其中的发送方式和运行设置无法保存：下次启动时仍是原来的设置。"});
}

TEST(OpenScheme, ListPastTheLimit_ShouldOpenWhatFitsAndSayHowManyWereLeftOut) {
    FakeWindow window;
    std::string file = "[Ulmora]\r\n[Lines]\r\n";
    // Three lines more than the limit: 32770 are written, 32767 are loaded and the message counts
    // the 3 left over.
    for (int i = 0; i < kMaxLines + 3; ++i) file += "x\r\n";
    window.files[kPath] = {ReadFailure::None, 0, file};
    EXPECT_TRUE(OpenScheme(kPath, window));
    ASSERT_EQ(window.applied.size(), 1u);
    EXPECT_EQ(window.applied[0].lines.size(), static_cast<std::size_t>(kMaxLines));
    EXPECT_EQ(window.messages, std::vector<Text>{u"最多只能加载 32767 行，文件“" + kPath + u"”中的后 3 行没有加载。"});
}

TEST(SaveScheme, TheWindowAsItIs_ShouldBeWrittenToThePath) {
    FakeWindow window;
    window.current = Sample();
    EXPECT_TRUE(SaveScheme(kPath, window));
    EXPECT_EQ(window.written.at(kPath), WriteScheme(Sample()).bytes);
    EXPECT_TRUE(window.messages.empty());
}

TEST(SaveScheme, AFailure_ShouldSayWhy) {
    FakeWindow window;
    window.current = Sample();
    window.replaceFailure = u"磁盘已满";
    EXPECT_FALSE(SaveScheme(kPath, window));
    EXPECT_EQ(window.messages, std::vector<Text>{u"无法保存方案“" + kPath + u"”：磁盘已满"});

    window.messages.clear();
    window.replaceFailure.reset();
    window.current.target = u"两行\r\n标题";
    EXPECT_FALSE(SaveScheme(kPath, window));
    // The title is refused while the file's bytes are being built. replaceFailure has been cleared
    // by now, so a call to ReplaceFile would have left an entry in written; its being empty shows
    // that the target file was never touched.
    EXPECT_EQ(window.messages, std::vector<Text>{u"无法保存方案“" + kPath + u"”：目标窗口的标题里有换行符"});
    EXPECT_TRUE(window.written.empty());
}

TEST(SchemeState, TheSequentialPosition_ShouldBeTheLineSentNext) {
    ShoutState state;
    for (const char16_t* line : {u"a", u"b", u"c"}) state.AppendLine(line);
    ScanWindow target;
    // SendPosition is the line sent last; 3 is the end of a round, whose next line is 1.
    const std::pair<std::int16_t, int> cases[] = {{0, 1}, {1, 2}, {2, 3}, {3, 1}};
    for (const auto& [position, next] : cases) {
        state.SendPosition = position;
        const Scheme scheme = SchemeOfState(state, target);
        EXPECT_EQ(scheme.next, next) << position;
        ShoutState taken;
        ScanWindow takenTarget;
        // A window left from an earlier pick. The scheme has no target, so taking it must reset
        // this to 0, or the old window would stay chosen beside an empty title.
        takenTarget.TargetWindow = 42;
        TakeSchemeState(scheme, taken, takenTarget);
        EXPECT_EQ(taken.SendPosition, position == 3 ? 0 : position);
        EXPECT_EQ(taken.LineCount, 3);
        EXPECT_EQ(taken.ShoutLines, state.ShoutLines);
        EXPECT_TRUE(taken.ContentLoaded);
        EXPECT_FALSE(takenTarget.TargetTitle.has_value());
        EXPECT_EQ(takenTarget.TargetWindow, 0u);
    }
    // An empty list, and a title picked but not yet used.
    target.TargetTitle = u"刚选的窗口";
    const Scheme empty = SchemeOfState(ShoutState{}, target);
    EXPECT_TRUE(empty.lines.empty());
    EXPECT_EQ(empty.next, 1);
    EXPECT_EQ(empty.target, target.TargetTitle);
    ShoutState taken;
    // A line already loaded must go when an empty scheme is taken: the list is replaced, not added
    // to.
    taken.AppendLine(u"old");
    TakeSchemeState(empty, taken, target);
    EXPECT_EQ(taken.LineCount, 0);
    EXPECT_TRUE(taken.ShoutLines.empty());
}

}  // namespace
}  // namespace ulmora
