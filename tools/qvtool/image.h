// qvtool's picture files: the reader's PCX export and an indexed PNG in the picture's own palette.
#pragma once

#include <string>

#include "tools/qvtool/issue.h"

namespace qvtool {

// The PCX file that gfxread's export writes for the picture, byte for byte: the 128-byte header,
// each row run-length encoded on its own (runs of at most 63, C1h before a lone byte of 192 or
// more, no padding for an odd width), then 12 and the 768 palette bytes as the header holds them.
std::string EncodePcx(const Picture& picture);

// An 8-bit indexed PNG whose 256-entry palette is the picture header's 8-bit colours. Answers
// false with libpng's message when encoding fails.
bool EncodePng(const Picture& picture, std::string* png, std::string* error);

}  // namespace qvtool
