#include "app/scheme_actions.h"

#include <new>

#include "content/file_dialog.h"

namespace ulmora {
namespace {

constexpr unsigned kWarning = kMbOk | kMbIconExclamation;

Text CannotOpen(const Text& path, TextView reason) { return u"无法打开方案“" + path + u"”：" + Text(reason); }

}  // namespace

bool OpenScheme(const Text& path, SchemePlatform& platform) {
    if (platform.SendingRuns()) {
        platform.ShowMessage(Text(kStopBeforeOpening), kWarning);
        return false;
    }
    SchemeRead read;
    try {
        const FileBytes file = platform.ReadWholeFile(path);
        if (file.failure != ReadFailure::None) {
            platform.ShowMessage(CannotOpen(path, ReadFailureReason(file.failure, file.systemCode)), kWarning);
            return false;
        }
        read = ReadScheme(file.bytes, [&platform](std::string_view bytes) { return platform.FromAnsi(bytes); });
    } catch (const std::bad_alloc&) {
        platform.ShowMessage(CannotOpen(path, ReadFailureReason(ReadFailure::TooLarge, 0)), kWarning);
        return false;
    }
    if (!read.isScheme) {
        platform.ShowMessage(CannotOpen(path, kNotAScheme), kWarning);
        return false;
    }

    platform.ApplyScheme(read.scheme);
    if (!SaveUserSettings(read.scheme.settings, platform.UserSettingsStore())) {
        platform.ShowMessage(u"方案已打开，但其中的发送方式和运行设置无法保存：下次启动时仍是原来的设置。", kWarning);
    }
    if (read.leftOut > 0) platform.ShowMessage(LineLimitMessage(path, read.leftOut), kWarning);
    return true;
}

bool SaveScheme(const Text& path, SchemePlatform& platform) {
    const SchemeBytes written = WriteScheme(platform.CurrentScheme());
    std::optional<Text> failure;
    if (!written.problem.empty()) {
        failure = written.problem;
    } else {
        failure = platform.ReplaceFile(path, written.bytes);
    }
    if (failure) {
        platform.ShowMessage(u"无法保存方案“" + path + u"”：" + *failure, kWarning);
        return false;
    }
    return true;
}

Scheme SchemeOfState(const ShoutState& state, const ScanWindow& target) {
    Scheme scheme;
    scheme.lines.reserve(static_cast<std::size_t>(state.LineCount));
    for (int i = 1; i <= state.LineCount; ++i) scheme.lines.push_back(state.Line(i));
    scheme.target = target.TargetTitle;
    scheme.targetTopLevel = target.TopLevelTitle;
    scheme.targetControl = target.TargetControl;
    scheme.next = state.SendPosition >= 0 && state.SendPosition < state.LineCount ? state.SendPosition + 1 : 1;
    return scheme;
}

void TakeSchemeState(const Scheme& scheme, ShoutState& state, ScanWindow& target) {
    ShoutState taken;
    taken.ShoutLines.reserve(scheme.lines.size() + 1);
    for (const Text& line : scheme.lines) {
        if (!taken.AppendLine(line)) break;
    }
    taken.SendPosition = static_cast<std::int16_t>(scheme.next >= 1 && scheme.next <= taken.LineCount ? scheme.next - 1 : 0);
    taken.ContentLoaded = true;
    state = std::move(taken);
    target.TargetTitle = scheme.target;
    target.TargetWindow = 0;
    target.TopLevelTitle = scheme.targetTopLevel;
    target.TargetControl = scheme.targetControl;
    target.PickedWindow = 0;
}

}  // namespace ulmora
