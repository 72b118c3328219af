// The code-page table of the issue and its reverse.
#include "platform/codepage.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <utility>

namespace cp {
namespace {

// One row per 16 bytes. The Hungarian positions of the magazine's font replace CP437's
// ì Å ô ò û ù ÿ ¥ º at 8Dh 8Fh 93h 95h 96h 97h 98h 9Dh A7h.
constexpr std::array<char32_t, 256> kGlyph = {
    // 00h: byte 0 shows as an empty cell
    U' ', U'☺', U'☻', U'♥', U'♦', U'♣', U'♠', U'•', U'◘', U'○', U'◙', U'♂', U'♀', U'♪', U'♫', U'☼',
    U'►', U'◄', U'↕', U'‼', U'¶', U'§', U'▬', U'↨', U'↑', U'↓', U'→', U'←', U'∟', U'↔', U'▲', U'▼',
    U' ', U'!', U'"', U'#', U'$', U'%', U'&', U'\'', U'(', U')', U'*', U'+', U',', U'-', U'.', U'/',
    U'0', U'1', U'2', U'3', U'4', U'5', U'6', U'7', U'8', U'9', U':', U';', U'<', U'=', U'>', U'?',
    U'@', U'A', U'B', U'C', U'D', U'E', U'F', U'G', U'H', U'I', U'J', U'K', U'L', U'M', U'N', U'O',
    U'P', U'Q', U'R', U'S', U'T', U'U', U'V', U'W', U'X', U'Y', U'Z', U'[', U'\\', U']', U'^', U'_',
    U'`', U'a', U'b', U'c', U'd', U'e', U'f', U'g', U'h', U'i', U'j', U'k', U'l', U'm', U'n', U'o',
    U'p', U'q', U'r', U's', U't', U'u', U'v', U'w', U'x', U'y', U'z', U'{', U'|', U'}', U'~', U'⌂',
    // 80h
    U'Ç', U'ü', U'é', U'â', U'ä', U'à', U'å', U'ç', U'ê', U'ë', U'è', U'ï', U'î', U'Í', U'Ä', U'Á',
    U'É', U'æ', U'Æ', U'ő', U'ö', U'Ó', U'ű', U'Ú', U'Ű', U'Ö', U'Ü', U'¢', U'£', U'§', U'₧', U'ƒ',
    U'á', U'í', U'ó', U'ú', U'ñ', U'Ñ', U'ª', U'Ő', U'¿', U'⌐', U'¬', U'½', U'¼', U'¡', U'«', U'»',
    U'░', U'▒', U'▓', U'│', U'┤', U'╡', U'╢', U'╖', U'╕', U'╣', U'║', U'╗', U'╝', U'╜', U'╛', U'┐',
    U'└', U'┴', U'┬', U'├', U'─', U'┼', U'╞', U'╟', U'╚', U'╔', U'╩', U'╦', U'╠', U'═', U'╬', U'╧',
    U'╨', U'╤', U'╥', U'╙', U'╘', U'╒', U'╓', U'╫', U'╪', U'┘', U'┌', U'█', U'▄', U'▌', U'▐', U'▀',
    U'α', U'ß', U'Γ', U'π', U'Σ', U'σ', U'µ', U'τ', U'Φ', U'Θ', U'Ω', U'δ', U'∞', U'φ', U'ε', U'∩',
    U'≡', U'±', U'≥', U'≤', U'⌠', U'⌡', U'÷', U'≈', U'°', U'∙', U'·', U'√', U'ⁿ', U'²', U'■', U'\u00A0',
};

// Code points that also stand for a byte: characters that look the same as a glyph of
// the table, and the one glyph that two bytes share (§: the font's 9Dh wins over the
// control symbol 15h, since texts mean the section sign).
constexpr std::pair<char32_t, uint8_t> kAlsoAccepted[] = {
    {U'§', 0x9D},      {U'\u03B2', 0xE1},  // β
    {U'\u03BC', 0xE6},  // μ
    {U'\u2126', 0xEA},  // Ω (ohm sign)
    {U'\u03D5', 0xED},  // ϕ
    {U'\u2205', 0xED},  // ∅
    {U'\u2208', 0xEE},  // ∈
    {U'\u2211', 0xE4},  // ∑
};

struct Reverse {
  std::array<std::pair<char32_t, uint8_t>, 256 + std::size(kAlsoAccepted)> entries{};
  size_t count = 0;
};

Reverse BuildReverse() {
  Reverse r;
  for (const auto& [c, b] : kAlsoAccepted) r.entries[r.count++] = {c, b};
  for (int b = 1; b < 256; ++b) {
    const char32_t c = kGlyph[b];
    const bool taken = std::any_of(r.entries.begin(), r.entries.begin() + r.count,
                                   [c](const auto& e) { return e.first == c; });
    if (!taken) r.entries[r.count++] = {c, static_cast<uint8_t>(b)};
  }
  std::sort(r.entries.begin(), r.entries.begin() + r.count);
  return r;
}

const Reverse& ReverseTable() {
  static const Reverse table = BuildReverse();
  return table;
}

std::string Describe(char32_t c) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(c));
  std::string s = buf;
  if (c >= 0x20 && c != 0x7F) {
    s += " '";
    AppendUtf8(c, &s);
    s += "'";
  }
  return s;
}

}  // namespace

char32_t ToUnicode(uint8_t b) { return kGlyph[b]; }

int FromUnicode(char32_t c) {
  // Controls written as themselves are their own bytes: the texts' CR, LF and markup.
  if (c < 0x20 || c == 0x7F) return static_cast<int>(c);
  if (c == U' ') return 0x20;
  const Reverse& r = ReverseTable();
  const auto* begin = r.entries.data();
  const auto* end = r.entries.data() + r.count;
  const auto* it = std::lower_bound(begin, end, std::pair<char32_t, uint8_t>{c, 0});
  if (it != end && it->first == c) return it->second;
  return -1;
}

void AppendUtf8(char32_t c, std::string* out) {
  if (c < 0x80) {
    out->push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (c >> 6)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (c >> 12)));
    out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (c >> 18)));
    out->push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

size_t DecodeUtf8(std::string_view s, char32_t* c) {
  if (s.empty()) return 0;
  const auto u = [&](size_t i) { return static_cast<uint8_t>(s[i]); };
  const uint8_t b0 = u(0);
  size_t len;
  char32_t v;
  if (b0 < 0x80) {
    *c = b0;
    return 1;
  } else if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2;
    v = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3;
    v = b0 & 0x0F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4;
    v = b0 & 0x07;
  } else {
    return 0;
  }
  if (s.size() < len) return 0;
  for (size_t i = 1; i < len; ++i) {
    if ((u(i) & 0xC0) != 0x80) return 0;
    v = (v << 6) | (u(i) & 0x3F);
  }
  const char32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
  if (v < minimum[len] || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return 0;
  *c = v;
  return len;
}

std::string ToUtf8(const uint8_t* bytes, size_t n) {
  std::string out;
  out.reserve(n * 2);
  for (size_t i = 0; i < n; ++i) AppendUtf8(kGlyph[bytes[i]], &out);
  return out;
}

bool FromUtf8(std::string_view utf8, std::string* out, std::string* error) {
  out->clear();
  out->reserve(utf8.size());
  size_t at = 0;
  while (at < utf8.size()) {
    char32_t c = 0;
    const size_t len = DecodeUtf8(utf8.substr(at), &c);
    if (len == 0) {
      if (error) *error = "invalid UTF-8 at byte offset " + std::to_string(at);
      return false;
    }
    const int b = FromUnicode(c);
    if (b < 0) {
      if (error) {
        *error = "no code-page byte for " + Describe(c) + " at byte offset " + std::to_string(at);
      }
      return false;
    }
    out->push_back(static_cast<char>(b));
    at += len;
  }
  return true;
}

}  // namespace cp
