#pragma once
// Which of the formats on the clipboard a paste saves and puts back afterwards, and how each is
// copied. Formats the system makes from another one on request are saved once, as the one that
// was put there; formats whose data only their owner understands cannot be copied and are left.
#include <cstdint>
#include <span>
#include <vector>

namespace ulmora {

// The standard clipboard format numbers this decision needs (kept here: no Windows header).
namespace cf {
inline constexpr unsigned Text = 1;
inline constexpr unsigned Bitmap = 2;
inline constexpr unsigned MetafilePict = 3;
inline constexpr unsigned OemText = 7;
inline constexpr unsigned Dib = 8;
inline constexpr unsigned Palette = 9;
inline constexpr unsigned UnicodeText = 13;
inline constexpr unsigned EnhMetafile = 14;
inline constexpr unsigned DibV5 = 17;
inline constexpr unsigned OwnerDisplay = 0x80;
inline constexpr unsigned DspBitmap = 0x82;
inline constexpr unsigned DspMetafilePict = 0x83;
inline constexpr unsigned DspEnhMetafile = 0x8E;
inline constexpr unsigned PrivateFirst = 0x200;
inline constexpr unsigned PrivateLast = 0x2FF;
}  // namespace cf

enum class ClipboardCopy : std::uint8_t {
    Memory,           // a global memory block: copied byte for byte
    Bitmap,           // an HBITMAP
    EnhMetafile,      // an HENHMETAFILE
    MetafilePicture,  // a memory block holding a METAFILEPICT and its HMETAFILE
    Palette,          // an HPALETTE
};

struct FormatToSave {
    unsigned format = 0;
    ClipboardCopy copy = ClipboardCopy::Memory;

    friend bool operator==(const FormatToSave&, const FormatToSave&) = default;
};

// The registered formats that ask clipboard histories, clipboard monitors and the cloud clipboard
// to leave alone what a paste puts on the clipboard, each with its data (a DWORD; 0 is "no").
struct ClipboardMark {
    const char16_t* name;
    std::uint32_t value;
};
inline constexpr ClipboardMark kNotForHistoryMarks[] = {
    {u"ExcludeClipboardContentFromMonitorProcessing", 0},
    {u"CanIncludeInClipboardHistory", 0},
    {u"CanUploadToCloudClipboard", 0},
};

// From the formats in the order the clipboard lists them (the one put there comes before those the
// system can make from it), the ones to save.
std::vector<FormatToSave> FormatsToSave(std::span<const unsigned> listed);

}  // namespace ulmora
