#include "engine/typed_text.h"

namespace ulmora {
namespace {

bool IsTypedSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\u3000'; }

}  // namespace

TextView TrimTypedSpaces(TextView text) {
    while (!text.empty() && IsTypedSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsTypedSpace(text.back())) text.remove_suffix(1);
    return text;
}

char16_t NarrowFullWidth(char16_t c) {
    if (c >= u'\uFF10' && c <= u'\uFF19') return static_cast<char16_t>(u'0' + (c - u'\uFF10'));
    switch (c) {
        case u'\uFF0E': return u'.';
        case u'\uFF0B': return u'+';
        case u'\uFF0D': return u'-';
        case u'\uFF45': return u'e';
        case u'\uFF25': return u'e';
        default: return c;
    }
}

}  // namespace ulmora
