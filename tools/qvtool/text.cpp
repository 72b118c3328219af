// qvtool's reading of paged texts: markup taken out, colours as ANSI SGR, accent-blind search.
#include "tools/qvtool/text.h"

#include <algorithm>
#include <cstdint>

#include "platform/codepage.h"
#include "tools/common/paged_lines.h"

namespace qvtool {
namespace {

constexpr uint8_t kPictureLink = 249;

// The colour bytes and the colour each gives in txtread.
int ColourOf(uint8_t b) {
  switch (b) {
    case 244:
      return 14;
    case 245:
      return 11;
    case 171:
      return 10;
    case 232:
      return 14;
    default:
      return -1;
  }
}

bool IsSilent(uint8_t b) { return b == 239 || b == 7 || b == 26; }

// One line of a paged text (without its CR) in UTF-8; colour carries over from line to line.
void AppendLine(std::string_view line, bool withColour, int* colour, std::string* out) {
  int shown = -1;  // the colour the terminal has been told in this line
  for (size_t i = 0; i < line.size(); ++i) {
    const uint8_t b = static_cast<uint8_t>(line[i]);
    if (b == kPictureLink) {
      i += std::min<size_t>(2, line.size() - 1 - i);
      continue;
    }
    if (const int c = ColourOf(b); c >= 0) {
      *colour = c;
      continue;
    }
    // An LF is the second byte of the line end before; neither reader draws it in a line.
    if (IsSilent(b) || b == '\n') continue;
    if (withColour && shown != *colour) {
      *out += Sgr(*colour);
      shown = *colour;
    }
    cp::AppendUtf8(cp::ToUnicode(b), out);
  }
  if (shown >= 0) *out += "\x1b[0m";
  *out += '\n';
}


char32_t Fold(char32_t c) {
  if (c >= 'A' && c <= 'Z') return c - 'A' + 'a';
  // Latin-1 letters 00C0h-00FFh and the two Hungarian double acutes, to their base letters.
  static constexpr char kLatin1[] =
      "aaaaaa\xe6"
      "ceeeeiiiidnooooo\xd7ouuuuy\xfe\xdf"
      "aaaaaa\xe6"
      "ceeeeiiiidnooooo\xf7ouuuuy\xfey";
  if (c >= 0xC0 && c <= 0xFF) return static_cast<unsigned char>(kLatin1[c - 0xC0]);
  if (c == 0x150 || c == 0x151) return 'o';
  if (c == 0x170 || c == 0x171) return 'u';
  return c;
}

}  // namespace

std::string Sgr(int colour) {
  switch (colour) {
    case 14:
      return "\x1b[93m";
    case 10:
      return "\x1b[92m";
    default:
      return "\x1b[96m";
  }
}

std::string PlainText(std::string_view text, bool colour) {
  std::string out;
  int current = kStartColour;
  for (std::string_view line : qvcommon::SplitAtCr(text)) AppendLine(line, colour, &current, &out);
  return out;
}

std::vector<std::string> PlainLines(std::string_view text) {
  std::vector<std::string> lines;
  int current = kStartColour;
  for (std::string_view line : qvcommon::SplitAtCr(text)) {
    std::string out;
    AppendLine(line, false, &current, &out);
    out.pop_back();
    lines.push_back(std::move(out));
  }
  return lines;
}

bool FoldForSearch(std::string_view utf8, std::u32string* folded) {
  folded->clear();
  while (!utf8.empty()) {
    char32_t c = 0;
    const size_t n = cp::DecodeUtf8(utf8, &c);
    if (n == 0) return false;
    folded->push_back(Fold(c));
    utf8.remove_prefix(n);
  }
  return true;
}

std::vector<int> MatchingLines(const std::vector<std::string>& lines,
                               const std::vector<std::u32string>& words) {
  std::vector<bool> seen(words.size(), false);
  std::vector<int> matching;
  std::u32string folded;
  for (size_t k = 0; k < lines.size(); ++k) {
    if (!FoldForSearch(lines[k], &folded)) continue;
    bool any = false;
    for (size_t w = 0; w < words.size(); ++w) {
      if (folded.find(words[w]) == std::u32string::npos) continue;
      seen[w] = true;
      any = true;
    }
    if (any) matching.push_back(static_cast<int>(k) + 1);
  }
  if (std::find(seen.begin(), seen.end(), false) != seen.end()) return {};
  return matching;
}

}  // namespace qvtool
