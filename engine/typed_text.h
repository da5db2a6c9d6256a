#pragma once
// Numbers as a person types them into the window's boxes: a Chinese input method in full-width
// mode gives full-width digits and signs, and a space before or after is easily typed.
#include "engine/text.h"

namespace ulmora {

// The text without the spaces, tabs and ideographic spaces around it.
TextView TrimTypedSpaces(TextView text);

// The ASCII form of a full-width digit, sign, point or e; any other character as it is.
char16_t NarrowFullWidth(char16_t c);

}  // namespace ulmora
