#include "app/recent_schemes.h"

#include <algorithm>

namespace ulmora {
namespace {

// The upper-case form of a UTF-16 unit, for the letters whose case a Windows file system ignores
// in the scripts a user of this program writes paths in.
char16_t UpperCase(char16_t c) {
    if (c < 0x80) return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 0x20) : c;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<char16_t>(c - 0x20);  // à..þ
    if (c == 0xFF) return 0x178;                                                      // ÿ
    if (c >= 0x100 && c <= 0x17F) {
        // Latin Extended-A: pairs, the capital first, with two runs where it comes second.
        const bool capitalOdd = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        // ĸ, ŉ, Ÿ and ſ stand alone; so do İ and ı, whose partners are the plain I and i.
        if (c == 0x130 || c == 0x131 || c == 0x138 || c == 0x149 || c == 0x178 || c == 0x17F) return c;
        if (capitalOdd) return c % 2 == 0 ? static_cast<char16_t>(c - 1) : c;
        return c % 2 == 1 ? static_cast<char16_t>(c - 1) : c;
    }
    if (c == 0x3C2) return 0x3A3;                                                    // final sigma
    if (c >= 0x3B1 && c <= 0x3C9) return static_cast<char16_t>(c - 0x20);           // Greek
    if (c >= 0x430 && c <= 0x44F) return static_cast<char16_t>(c - 0x20);           // Cyrillic
    if (c >= 0x450 && c <= 0x45F) return static_cast<char16_t>(c - 0x50);           // ѐ..џ
    if (c >= 0xFF41 && c <= 0xFF5A) return static_cast<char16_t>(c - 0x20);         // full-width
    return c;
}

char16_t Folded(char16_t c) { return c == u'/' ? u'\\' : UpperCase(c); }

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Where each character the user sees begins (a surrogate pair is one), and the end.
std::vector<std::size_t> CharacterStarts(TextView text) {
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (i > 0 && IsLowSurrogate(text[i]) && IsHighSurrogate(text[i - 1])) continue;
        starts.push_back(i);
    }
    starts.push_back(text.size());
    return starts;
}

bool Readable(TextView entry) {
    return !entry.empty() && std::none_of(entry.begin(), entry.end(), [](char16_t c) { return c < 0x20; });
}

bool Contains(const std::vector<Text>& paths, TextView path) {
    return std::any_of(paths.begin(), paths.end(), [path](const Text& p) { return SameSchemePath(p, path); });
}

}  // namespace

std::vector<Text> RecentFromStored(TextView stored) {
    std::vector<Text> paths;
    std::size_t begin = 0;
    while (begin < stored.size() && paths.size() < kMaxRecentSchemes) {
        std::size_t end = stored.find(u'\0', begin);
        if (end == TextView::npos) end = stored.size();  // the last one lost its NUL: still a path
        const TextView entry = stored.substr(begin, end - begin);
        if (Readable(entry) && !Contains(paths, entry)) paths.emplace_back(entry);
        begin = end + 1;
    }
    return paths;
}

Text StoredRecent(std::span<const Text> paths) {
    Text stored;
    for (const Text& path : paths) {
        stored += path;
        stored += u'\0';
    }
    return stored;
}

bool SameSchemePath(TextView a, TextView b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) { return Folded(x) == Folded(y); });
}

std::vector<Text> WithSchemeOnTop(std::vector<Text> paths, const Text& path) {
    paths = WithoutScheme(std::move(paths), path);
    paths.insert(paths.begin(), path);
    if (paths.size() > kMaxRecentSchemes) paths.resize(kMaxRecentSchemes);
    return paths;
}

std::vector<Text> WithoutScheme(std::vector<Text> paths, TextView path) {
    std::erase_if(paths, [path](const Text& p) { return SameSchemePath(p, path); });
    return paths;
}

Text ShortenedSchemePath(TextView path) {
    const std::vector<std::size_t> starts = CharacterStarts(path);
    const std::size_t count = starts.size() - 1;
    if (count <= kRecentPathShown) return Text(path);
    const std::size_t kept = kRecentPathShown - 1;  // room beside the "…"
    // The file name with the separator before it stays whole when a little of the start fits
    // beside it (at least a drive, "C:\"); otherwise both ends keep about half.
    constexpr std::size_t kLeastStart = 3;
    std::size_t nameStart = count;
    while (nameStart > 0 && !IsSeparator(path[starts[nameStart - 1]])) --nameStart;
    const std::size_t name = nameStart > 0 ? count - (nameStart - 1) : count;
    const std::size_t tail = name + kLeastStart <= kept ? name : kept / 2;
    const std::size_t head = kept - tail;
    return Text(path.substr(0, starts[head])) + u"…" + Text(path.substr(starts[count - tail]));
}

Text RecentMenuLabel(std::size_t index, TextView path) {
    Text label = u"&" + Text(1, static_cast<char16_t>(u'1' + index)) + u" ";
    for (char16_t c : ShortenedSchemePath(path)) {
        if (c == u'&') label += u'&';
        label += c;
    }
    return label;
}

std::vector<Text> RecentSchemes::List() const {
    const std::optional<Text> stored = store_.ReadRecent();
    return stored ? RecentFromStored(*stored) : std::vector<Text>{};
}

bool RecentSchemes::Add(const Text& path) { return store_.WriteRecent(StoredRecent(WithSchemeOnTop(List(), path))); }

bool RecentSchemes::Remove(TextView path) {
    const std::vector<Text> before = List();
    const std::vector<Text> after = WithoutScheme(before, path);
    return after.size() == before.size() || store_.WriteRecent(StoredRecent(after));
}

}  // namespace ulmora
