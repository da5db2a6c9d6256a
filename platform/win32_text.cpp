#include "platform/win32_text.h"

#include <windows.h>

#include <algorithm>
#include <cstddef>

namespace ulmora::win32 {
namespace {

// The conversion functions take int lengths; longer texts go through in pieces of at most this.
constexpr std::size_t kPiece = std::size_t{1} << 30;

// Decodes one character at a time so that only the bytes that start no valid character become
// U+FFFD; the rest of the text decodes as usual.
void AppendCharByChar(std::string_view piece, Text& out) {
    std::size_t i = 0;
    while (i < piece.size()) {
        const auto lead = static_cast<BYTE>(piece[i]);
        const int width = (IsDBCSLeadByte(lead) && i + 1 < piece.size()) ? 2 : 1;
        wchar_t decoded[4];
        const int n = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, piece.data() + i, width,
                                          decoded, 4);
        if (n > 0) {
            out.append(reinterpret_cast<const char16_t*>(decoded), static_cast<std::size_t>(n));
            i += static_cast<std::size_t>(width);
        } else {
            out.push_back(u'\uFFFD');
            ++i;
        }
    }
}

void AppendDecoded(std::string_view piece, Text& out) {
    const int length = static_cast<int>(piece.size());
    // A UTF-8 code page already turns invalid bytes into U+FFFD by itself.
    const DWORD flags = GetACP() == CP_UTF8 ? 0 : MB_ERR_INVALID_CHARS;
    int n = MultiByteToWideChar(CP_ACP, flags, piece.data(), length, nullptr, 0);
    if (n <= 0) {
        if (GetLastError() == ERROR_NO_UNICODE_TRANSLATION) {
            AppendCharByChar(piece, out);
            return;
        }
        n = MultiByteToWideChar(CP_ACP, 0, piece.data(), length, nullptr, 0);
        if (n <= 0) return;
        const std::size_t at = out.size();
        out.resize(at + static_cast<std::size_t>(n));
        MultiByteToWideChar(CP_ACP, 0, piece.data(), length, reinterpret_cast<wchar_t*>(out.data() + at), n);
        return;
    }
    const std::size_t at = out.size();
    out.resize(at + static_cast<std::size_t>(n));
    MultiByteToWideChar(CP_ACP, flags, piece.data(), length, reinterpret_cast<wchar_t*>(out.data() + at), n);
}

}  // namespace

std::string ToAnsi(TextView text) {
    std::string out;
    const auto* source = reinterpret_cast<const wchar_t*>(text.data());
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t length = std::min(text.size() - pos, kPiece);
        // Keep a surrogate pair in one piece.
        if (pos + length < text.size() && IS_HIGH_SURROGATE(source[pos + length - 1])) --length;
        const int n = WideCharToMultiByte(CP_ACP, 0, source + pos, static_cast<int>(length), nullptr, 0,
                                          nullptr, nullptr);
        if (n > 0) {
            const std::size_t at = out.size();
            out.resize(at + static_cast<std::size_t>(n));
            WideCharToMultiByte(CP_ACP, 0, source + pos, static_cast<int>(length), out.data() + at, n,
                                nullptr, nullptr);
        }
        pos += length;
    }
    return out;
}

Text FromAnsi(std::string_view bytes) {
    Text out;
    out.reserve(bytes.size());
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        std::size_t end = bytes.size();
        if (end - pos > kPiece) {
            // End the piece on a character boundary.
            end = pos;
            while (end < pos + kPiece) end += IsDBCSLeadByte(static_cast<BYTE>(bytes[end])) ? 2 : 1;
            if (end > pos + kPiece) end -= 2;
        }
        AppendDecoded(bytes.substr(pos, end - pos), out);
        pos = end;
    }
    return out;
}

Text WindowText(HWND window) {
    const int length = GetWindowTextLengthW(window);
    std::wstring buffer(static_cast<std::size_t>(length) + 1, L'\0');
    const int copied = GetWindowTextW(window, buffer.data(), length + 1);
    return Text(reinterpret_cast<const char16_t*>(buffer.data()), static_cast<std::size_t>(copied > 0 ? copied : 0));
}

}  // namespace ulmora::win32
