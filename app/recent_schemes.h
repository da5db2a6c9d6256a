#pragma once
// 最近的方案: the 方案 files opened or saved last by any Ulmora of the user, newest first, each once,
// at most eight. The list lives in a small store (the registry, beside the settings) that every
// Ulmora reads afresh each time it needs the list, so what one adds the others show.
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "engine/text.h"

namespace ulmora {

inline constexpr std::size_t kMaxRecentSchemes = 8;
// A path up to this many characters is shown whole in the menu; a longer one is shortened.
inline constexpr std::size_t kRecentPathShown = 60;
inline constexpr std::u16string_view kNoRecentSchemes = u"（没有最近的方案）";

// Where the list is kept: one value holding the paths one after another, each ending in a NUL
// character (the registry's REG_MULTI_SZ).
class RecentSchemeStore {
public:
    virtual ~RecentSchemeStore() = default;
    // The stored value as it is; nothing when none is stored or it cannot be read.
    virtual std::optional<Text> ReadRecent() = 0;
    // False when it could not be stored.
    virtual bool WriteRecent(const Text& value) = 0;
};

// The paths a stored value holds, in order. A value damaged by hand or by another program gives
// what can be read of it: empty entries, entries with control characters (no path has them) and
// repeats are left out, and no more than kMaxRecentSchemes are taken.
std::vector<Text> RecentFromStored(TextView stored);
// The value that holds these paths.
Text StoredRecent(std::span<const Text> paths);

// Whether two paths name the same file as Windows sees it: letters compared without their case
// (Latin, Greek, Cyrillic and full-width ones; Chinese has none), "/" the same as "\".
bool SameSchemePath(TextView a, TextView b);

// The list with `path` on top, once, and no more than kMaxRecentSchemes in all.
std::vector<Text> WithSchemeOnTop(std::vector<Text> paths, const Text& path);
// The list without `path`.
std::vector<Text> WithoutScheme(std::vector<Text> paths, TextView path);

// The path as the menu shows it: whole up to kRecentPathShown characters; a longer one that many
// characters long, its middle replaced by "…", keeping the file name whole where it fits.
// Characters are counted as the user sees them: a surrogate pair is one and is never cut.
Text ShortenedSchemePath(TextView path);
// The menu item of the entry at `index` (0 for the newest, below kMaxRecentSchemes): "&1 " and the
// shortened path, any "&" in it doubled so that it shows as itself.
Text RecentMenuLabel(std::size_t index, TextView path);

// The list shared by every Ulmora, read from the store each time.
class RecentSchemes {
public:
    explicit RecentSchemes(RecentSchemeStore& store) : store_(store) {}

    std::vector<Text> List() const;
    // A 方案 opened or saved: on top. False when the list could not be stored.
    bool Add(const Text& path);
    // A 方案 whose file no longer exists. False when the list could not be stored.
    bool Remove(TextView path);

private:
    RecentSchemeStore& store_;
};

}  // namespace ulmora
