#include "platform/win32_text.h"

#include <windows.h>

#include <cstddef>

namespace ulmora::win32 {
namespace {

// The conversion functions take int lengths; longer input goes through in pieces this big.
constexpr std::size_t kPiece = 1u << 30;

}  // namespace

std::string ToAnsi(const Text& text) {
    std::string out;
    const auto* src = reinterpret_cast<const wchar_t*>(text.data());
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t len = text.size() - pos;
        if (len > kPiece) {
            len = kPiece;
            // Keep a surrogate pair in one piece.
            if (IS_HIGH_SURROGATE(src[pos + len - 1])) --len;
        }
        const int n = WideCharToMultiByte(CP_ACP, 0, src + pos, static_cast<int>(len), nullptr, 0,
                                          nullptr, nullptr);
        if (n > 0) {
            const std::size_t at = out.size();
            out.resize(at + static_cast<std::size_t>(n));
            WideCharToMultiByte(CP_ACP, 0, src + pos, static_cast<int>(len), out.data() + at, n,
                                nullptr, nullptr);
        }
        pos += len;
    }
    return out;
}

Text FromAnsi(std::string_view ansi) {
    Text out;
    std::size_t pos = 0;
    while (pos < ansi.size()) {
        std::size_t len = ansi.size() - pos;
        if (len > kPiece) {
            // End the piece on a character boundary of a double-byte code page.
            std::size_t i = pos;
            while (i < pos + kPiece) {
                i += IsDBCSLeadByte(static_cast<BYTE>(ansi[i])) ? 2 : 1;
            }
            len = (i > pos + kPiece ? i - 2 : i) - pos;
        }
        // No MB_ERR_INVALID_CHARS: invalid bytes are replaced instead of failing the whole text.
        const int n = MultiByteToWideChar(CP_ACP, 0, ansi.data() + pos, static_cast<int>(len), nullptr, 0);
        if (n > 0) {
            const std::size_t at = out.size();
            out.resize(at + static_cast<std::size_t>(n));
            MultiByteToWideChar(CP_ACP, 0, ansi.data() + pos, static_cast<int>(len),
                                reinterpret_cast<wchar_t*>(out.data() + at), n);
        }
        pos += len;
    }
    return out;
}

}  // namespace ulmora::win32
