#include "delivery/clipboard_formats.h"

#include <algorithm>

namespace ulmora {
namespace {

// Formats the system converts into each other: one of each family is enough.
enum class Family { None, Text, Image, Metafile };

Family FamilyOf(unsigned format) {
    switch (format) {
    case cf::Text:
    case cf::OemText:
    case cf::UnicodeText: return Family::Text;
    case cf::Bitmap:
    case cf::Dib:
    case cf::DibV5: return Family::Image;
    case cf::MetafilePict:
    case cf::EnhMetafile: return Family::Metafile;
    default: return Family::None;
    }
}

ClipboardCopy CopyOf(unsigned format) {
    switch (format) {
    case cf::Bitmap:
    case cf::DspBitmap: return ClipboardCopy::Bitmap;
    case cf::EnhMetafile:
    case cf::DspEnhMetafile: return ClipboardCopy::EnhMetafile;
    case cf::MetafilePict:
    case cf::DspMetafilePict: return ClipboardCopy::MetafilePicture;
    case cf::Palette: return ClipboardCopy::Palette;
    default: return ClipboardCopy::Memory;  // registered formats and the GDI-object range too
    }
}

}  // namespace

std::vector<FormatToSave> FormatsToSave(std::span<const unsigned> listed) {
    std::vector<FormatToSave> save;
    std::vector<unsigned> seen;
    bool families[4] = {};
    for (const unsigned format : listed) {
        if (std::find(seen.begin(), seen.end(), format) != seen.end()) continue;
        seen.push_back(format);
        // Drawn by its owner, or data only its owner knows how to free: nothing to copy.
        if (format == 0 || format == cf::OwnerDisplay) continue;
        if (format >= cf::PrivateFirst && format <= cf::PrivateLast) continue;
        const Family family = FamilyOf(format);
        if (family != Family::None) {
            bool& taken = families[static_cast<int>(family)];
            if (taken) continue;  // made by the system from the one saved already
            taken = true;
        }
        // A palette listed after an image is the one the system makes from it.
        if (format == cf::Palette && families[static_cast<int>(Family::Image)]) continue;
        save.push_back({format, CopyOf(format)});
    }
    return save;
}

}  // namespace ulmora
