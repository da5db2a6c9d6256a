#include "app/elevation.h"

#include <string>

#include "app/command_line.h"

namespace ulmora {
namespace {

constexpr std::u16string_view kPrefix = u"Ulmora-restart-";
constexpr std::u16string_view kSuffix = u".ulmora";

char16_t FoldAscii(char16_t c) { return c == u'/' ? u'\\' : AsciiLower(c); }

// File names compare without regard to case, as the system compares them (ASCII is enough here:
// the folder comes from the same call on both sides).
bool SameName(TextView a, TextView b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
    return true;
}

// One or more ASCII digits, then `rest` consumed from the front; false otherwise.
bool TakeDigits(TextView& rest) {
    std::size_t n = 0;
    while (n < rest.size() && rest[n] >= u'0' && rest[n] <= u'9') ++n;
    if (n == 0 || n > 10) return false;
    rest.remove_prefix(n);
    return true;
}

}  // namespace

void OfferElevatedRestart(ElevationPlatform& platform) {
    if (!platform.AskYesNo(Text(kElevationQuestion))) return;
    const std::optional<Text> scheme = platform.SaveTemporaryScheme();
    if (!scheme) return;
    const ElevatedStart start = platform.StartElevated(RestartArguments(*scheme));
    switch (start.outcome) {
        case ElevatedStart::Outcome::Started:
            // The new Ulmora reads the 方案 and deletes it.
            platform.CloseProgram();
            return;
        case ElevatedStart::Outcome::Declined:
            platform.RemoveFile(*scheme);
            platform.ShowMessage(u"没有以管理员身份重新启动 Ulmora：已取消。加载的内容和设置都没有变。");
            return;
        case ElevatedStart::Outcome::Failed:
            break;
    }
    platform.RemoveFile(*scheme);
    platform.ShowMessage(u"无法以管理员身份重新启动 Ulmora（错误代码 " + NumberText(start.error) +
                         u"）。加载的内容和设置都没有变。");
}

Text RestartArguments(const Text& schemePath) { return u"/start " + QuoteArgument(schemePath); }

Text RestartFileName(std::uint32_t processId, std::uint32_t serial) {
    return Text(kPrefix) + NumberText(processId) + u"-" + NumberText(serial) + Text(kSuffix);
}

bool IsRestartFile(TextView path, TextView tempFolder) {
    while (!tempFolder.empty() && (tempFolder.back() == u'\\' || tempFolder.back() == u'/')) tempFolder.remove_suffix(1);
    if (tempFolder.empty() || path.size() <= tempFolder.size() + 1) return false;
    if (!SameName(path.substr(0, tempFolder.size()), tempFolder)) return false;
    if (path[tempFolder.size()] != u'\\' && path[tempFolder.size()] != u'/') return false;
    TextView name = path.substr(tempFolder.size() + 1);
    // Exactly the program's own pattern: no folder, no "..", nothing before or after.
    if (!SameName(name.substr(0, kPrefix.size()), kPrefix)) return false;
    name.remove_prefix(kPrefix.size());
    if (!TakeDigits(name) || name.empty() || name.front() != u'-') return false;
    name.remove_prefix(1);
    if (!TakeDigits(name)) return false;
    return SameName(name, kSuffix);
}

}  // namespace ulmora
