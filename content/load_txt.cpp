#include "content/load_txt.h"

#include <cstddef>
#include <new>
#include <optional>
#include <string>
#include <utility>

#include "content/content_lines.h"

namespace ulmora {

namespace {

// Ties the cursor to a scope, so EndWaitCursor also runs when an exception leaves it.
class WaitCursor {
public:
    explicit WaitCursor(LoadPlatform& platform) : platform_(platform) { platform_.BeginWaitCursor(); }
    ~WaitCursor() { platform_.EndWaitCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    LoadPlatform& platform_;
};

struct FileLines {
    std::vector<Text> kept;
    // Lines past the 32767 that the counters can hold.
    std::size_t leftOut = 0;
};

// Everything is read and decoded before the state is touched, so a failure changes nothing. Lines
// past the room are only counted.
FileLines DecodeLines(LoadPlatform& platform, std::string_view bytes, std::size_t room) {
    const AnsiDecoder fromAnsi = [&platform](std::string_view text) { return platform.FromAnsi(text); };
    ContentLineReader reader(bytes, fromAnsi);
    FileLines lines;
    Text line;
    // The first loop tests the room before it calls Next, so no line is taken and then missing
    // from the count. With room for 2, a file of 5 lines gives 2 kept and leftOut 3.
    bool ended = false;
    while (lines.kept.size() < room && reader.Next(line, ended)) lines.kept.push_back(std::move(line));
    while (reader.Skip()) ++lines.leftOut;
    return lines;
}

}  // namespace

Text ReadFailureReason(ReadFailure failure, std::uint32_t systemCode) {
    switch (failure) {
        case ReadFailure::None:
            return {};
        case ReadFailure::NotFound:
            return u"文件不存在";
        case ReadFailure::IsFolder:
            return u"这是一个文件夹";
        case ReadFailure::AccessDenied:
            return u"没有访问权限";
        case ReadFailure::InUse:
            return u"文件正被其他程序占用";
        case ReadFailure::TooLarge:
            return u"文件太大，内存不足";
        case ReadFailure::ReadError:
            break;
    }
    if (systemCode == 0) return u"读取出错";
    return u"读取出错（错误代码 " + NumberText(systemCode) + u"）";
}

Text LineLimitMessage(const Text& path, std::size_t leftOut) {
    return u"最多只能加载 " + NumberText(kMaxLines) + u" 行，文件“" + path + u"”中的后 " + NumberText(leftOut) + u" 行没有加载。";
}

void LoadTxt_Click(LoadedLines& lines, LoadPlatform& platform) {
    const Text path = FileDialog(platform, false, u"文本文件", u"*.txt|*.txt", u"", u"", u"");
    if (path.empty()) return;  // cancelled
    LoadContentFile(lines, platform, path);
}

void LoadContentFile(LoadedLines& loaded, LoadPlatform& platform, const Text& path) {
    std::optional<Text> failure;
    std::size_t leftOut = 0;
    {
        WaitCursor wait(platform);
        try {
            FileLines lines;
            {
                FileBytes file = platform.ReadWholeFile(path);
                if (file.failure != ReadFailure::None) {
                    failure = ReadFailureReason(file.failure, file.systemCode);
                } else {
                    const auto room = static_cast<std::size_t>(kMaxLines - loaded.LineCount());
                    lines = DecodeLines(platform, file.bytes, room);
                }
            }  // the file's bytes are freed before the list copies the lines
            if (!failure) {
                leftOut = lines.leftOut;
                loaded.AppendLines(std::move(lines.kept));
            }
        } catch (const std::bad_alloc&) {
            failure = ReadFailureReason(ReadFailure::TooLarge, 0);
        }
    }

    if (failure) {
        platform.ShowMessage(u"无法读取文件“" + path + u"”：" + *failure, kMbOk | kMbIconExclamation,
                             platform.AppTitle());
    } else if (leftOut > 0) {
        platform.ShowMessage(LineLimitMessage(path, leftOut), kMbOk | kMbIconExclamation, platform.AppTitle());
    }
}

}  // namespace ulmora
