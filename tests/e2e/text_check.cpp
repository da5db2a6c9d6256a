// e2e_text_check.exe: ToAnsi and FromAnsi in the ANSI code page Wine runs it with (936 or 1252).
// Prints one line per failed case and exits non-zero if any failed.
#include <windows.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "platform/win32_text.h"

namespace {

using ulmora::Text;
using ulmora::win32::FromAnsi;
using ulmora::win32::ToAnsi;

int g_failures = 0;

std::string Hex(std::string_view bytes) {
    std::string out;
    char b[4];
    for (unsigned char c : bytes) {
        snprintf(b, sizeof b, "%02x ", c);
        out += b;
    }
    return out;
}

std::string Hex(const Text& text) {
    std::string out;
    char b[8];
    for (char16_t c : text) {
        snprintf(b, sizeof b, "%04x ", static_cast<unsigned>(c));
        out += b;
    }
    return out;
}

void Check(bool ok, const char* what, const std::string& detail) {
    if (!ok) {
        printf("FAIL %s: %s\n", what, detail.c_str());
        ++g_failures;
    }
}

struct RoundTrip {
    const char* name;
    Text text;
    std::string ansi;
};

}  // namespace

int main() {
    const UINT acp = GetACP();
    printf("code page %u\n", acp);

    // Text the code page can hold goes both ways unchanged.
    const RoundTrip common[] = {
        {"empty", u"", ""},
        {"ascii", u"Ulmora 1.0 (x)", "Ulmora 1.0 (x)"},
    };
    const RoundTrip cp936[] = {
        {"chinese", u"目标窗口", "\xc4\xbf\xb1\xea\xb4\xb0\xbf\xda"},
        {"mixed with full-width comma", u"你好，world", "\xc4\xe3\xba\xc3\xa3\xacworld"},
    };
    const RoundTrip cp1252[] = {
        {"latin", u"caf\u00e9 \u20ac", "caf\xe9 \x80"},
    };
    auto run = [](const RoundTrip& c) {
        Check(ToAnsi(c.text) == c.ansi, c.name, "ToAnsi gave " + Hex(ToAnsi(c.text)));
        Check(FromAnsi(c.ansi) == c.text, c.name, "FromAnsi gave " + Hex(FromAnsi(c.ansi)));
    };
    for (const auto& c : common) run(c);
    if (acp == 936) for (const auto& c : cp936) run(c);
    if (acp == 1252) for (const auto& c : cp1252) run(c);

    // A character the code page lacks becomes its default character, never nothing.
    const Text missing = acp == 936 ? Text(u"a\u00e9\U0001F600b") : Text(u"a\u4f60b");
    const std::string lossy = ToAnsi(missing);
    Check(lossy.size() >= 3 && lossy.front() == 'a' && lossy.back() == 'b' && lossy.find('?') != std::string::npos,
          "unmappable character", "ToAnsi gave " + Hex(lossy));

    // Invalid bytes are replaced; the text around them survives and nothing fails.
    const std::string invalid = acp == 936 ? "ab\xff" "cd" : "ab\x81" "cd";
    const Text decoded = FromAnsi(invalid);
    Check(decoded.size() == 5 && decoded.substr(0, 2) == u"ab" && decoded[2] != u'\0' && decoded.substr(3) == u"cd",
          "invalid byte", "FromAnsi gave " + Hex(decoded));
    printf("invalid byte decodes to %s\n", Hex(decoded.substr(2, 1)).c_str());
    const Text truncated = FromAnsi(acp == 936 ? std::string_view("ab\xc4", 3) : std::string_view("ab"));
    Check(truncated.size() >= 2 && truncated.substr(0, 2) == u"ab", "lead byte at the end",
          "FromAnsi gave " + Hex(truncated));

    // An embedded NUL is kept: cutting at the first NUL is the caller's decision.
    Check(FromAnsi(std::string_view("a\0b", 3)) == Text(u"a\0b", 3), "embedded NUL", Hex(FromAnsi(std::string_view("a\0b", 3))));

    printf("%s\n", g_failures == 0 ? "all text checks passed" : "text checks failed");
    return g_failures == 0 ? 0 : 1;
}
