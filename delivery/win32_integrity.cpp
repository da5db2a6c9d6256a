/*
 * Reads the integrity level from a process's access token. Both public functions end in
 * LevelOfProcess; the window one first goes from window to process id to process handle. A step
 * that fails gives nullopt instead of a level, and the handles opened on the way are closed before
 * returning.
 */
#include "delivery/win32_integrity.h"

#include <windows.h>

#include <vector>

namespace ulmora::win32 {
namespace {

std::optional<std::uint32_t> LevelOfProcess(HANDLE process) {
    HANDLE token = nullptr;
    if (!OpenProcessToken(process, TOKEN_QUERY, &token)) return std::nullopt;
    std::optional<std::uint32_t> level;
    DWORD size = 0;
    // With no buffer this call fails, but it reports in size how many bytes the label needs.
    GetTokenInformation(token, TokenIntegrityLevel, nullptr, 0, &size);
    if (size >= sizeof(TOKEN_MANDATORY_LABEL)) {
        std::vector<BYTE> buffer(size);
        if (GetTokenInformation(token, TokenIntegrityLevel, buffer.data(), size, &size)) {
            const PSID sid = reinterpret_cast<TOKEN_MANDATORY_LABEL*>(buffer.data())->Label.Sid;
            if (sid && IsValidSid(sid)) {
                // The level is the label's last sub-authority.
                const UCHAR count = *GetSidSubAuthorityCount(sid);
                // For the SID S-1-16-8192 count is 1, so index 0 is read and gives 0x2000.
                if (count > 0) level = static_cast<std::uint32_t>(*GetSidSubAuthority(sid, count - 1u));
            }
        }
    }
    CloseHandle(token);
    return level;
}

}  // namespace

std::optional<std::uint32_t> IntegrityLevelOfWindow(std::uintptr_t window) {
    DWORD processId = 0;
    GetWindowThreadProcessId(reinterpret_cast<HWND>(window), &processId);
    if (processId == 0) return std::nullopt;
    // The limited right is granted even for a process that runs at a higher level.
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
    if (!process) return std::nullopt;
    const std::optional<std::uint32_t> level = LevelOfProcess(process);
    CloseHandle(process);
    return level;
}

// GetCurrentProcess returns a pseudo handle, which needs no CloseHandle.
std::optional<std::uint32_t> OwnIntegrityLevel() { return LevelOfProcess(GetCurrentProcess()); }

}  // namespace ulmora::win32
