// The code page: CP437 with the Hungarian letters of the magazine's font, to and from Unicode.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace cp {

// What byte b shows on the screen. Control bytes 01h-1Fh and 7Fh are the CP437 symbols
// (☺ … ▼, ⌂); byte 00h shows as a space.
char32_t ToUnicode(uint8_t b);

// The byte that shows c, or -1 when the code page has none. Besides the glyphs of the
// table it accepts the C0 controls and DEL as their own bytes and a few look-alike code
// points (• for 07h, β for E1h, μ for E6h, Ω for EAh, ∅ and ϕ for EDh, ∈ for EEh, ∑ for
// E4h). § is 9Dh, the font's section sign; the control symbol 15h also shows as §.
int FromUnicode(char32_t c);

// Screen bytes as UTF-8, byte by byte through ToUnicode.
std::string ToUtf8(const uint8_t* bytes, size_t n);
inline std::string ToUtf8(std::string_view bytes) {
  return ToUtf8(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// Appends the UTF-8 form of one code point to out.
void AppendUtf8(char32_t c, std::string* out);

// Decodes one code point from the front of utf8; answers its length in bytes, or 0 when
// the bytes there are not valid UTF-8 (overlong forms and surrogates included).
size_t DecodeUtf8(std::string_view utf8, char32_t* c);

// UTF-8 text to code-page bytes. On failure answers false and says which character (or
// which invalid sequence) stopped it and at which byte offset; *out is then unspecified.
bool FromUtf8(std::string_view utf8, std::string* out, std::string* error);

}  // namespace cp
