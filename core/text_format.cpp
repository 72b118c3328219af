// Reading chunk texts: section-menu lines, the markup bytes of paged text, picture links.
#include <string>
#include <string_view>

#include "archive/archive.h"
#include "archive/issue_tables.h"
#include "archive/numbers.h"
#include "core/reader.h"
#include "text/text_screen.h"

uint16_t menuReadPosition = 0;

namespace {

constexpr int kMenuLineRead = 31;  // title and kind digit; the CR LF after them is stepped over

// The colour a colour byte selects, or -1 for markup without a colour (and for text).
constexpr int MarkupColour(uint8_t b) {
  switch (b) {
    case 244:
      return cfg::kColourF4;
    case 245:
      return cfg::kColourF5;
    case 171:
      return cfg::kColourAB;
    case 232:
      return cfg::kColourE8;
    default:
      return -1;
  }
}

}  // namespace

uint32_t TextLength(uint16_t n) {
  if (n < 1 || n > kChunkCount) return 0;
  const uint32_t size = UnpackedSize[n];
  return size < kTextBufferSize ? size : kTextBufferSize;
}

std::string ReadMenuLine() {
  std::string line;
  line.reserve(kMenuLineRead);
  for (int i = 1; i <= kMenuLineRead; ++i) line.push_back(static_cast<char>(TextByte(menuReadPosition + i)));
  menuReadPosition = static_cast<uint16_t>(menuReadPosition + kSectionMenuLineBytes);
  return line;
}

uint8_t ClassifyMarkup(uint32_t position) {
  const uint8_t b = TextByte(position);
  for (uint8_t markup : cfg::kMarkupOrder) {
    if (b != markup) continue;
    if (const int colour = MarkupColour(b); colour >= 0) textColour = static_cast<uint16_t>(colour);
    if constexpr (!cfg::kGraphical) SetTextColour(static_cast<uint8_t>(textColour));
    return 1;
  }
  return 0;
}

uint16_t PictureLinkNumber(uint32_t position) {
  const char digits[2] = {static_cast<char>(TextByte(position + 1)), static_cast<char>(TextByte(position + 2))};
  return static_cast<uint16_t>(TextToNumber(std::string_view(digits, 2)));
}
