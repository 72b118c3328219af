// The user's character set and the one conversion of console text into it.
#include "platform/locale_text.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/codepage.h"

namespace lt {
namespace {

bool IsUtf8Name(const std::string& name) {
  std::string n;
  for (char c : name)
    if (c != '-' && c != '_') n += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return n == "UTF8";
}

// The code page's letters with an accent (and the few letter-like signs) as their plain
// letters, for a set that has no form of them.
constexpr std::pair<char32_t, char> kPlainLetters[] = {
    {U'Ç', 'C'}, {U'ü', 'u'}, {U'é', 'e'}, {U'â', 'a'}, {U'ä', 'a'}, {U'à', 'a'}, {U'å', 'a'},
    {U'ç', 'c'}, {U'ê', 'e'}, {U'ë', 'e'}, {U'è', 'e'}, {U'ï', 'i'}, {U'î', 'i'}, {U'Í', 'I'},
    {U'Ä', 'A'}, {U'Á', 'A'}, {U'É', 'E'}, {U'æ', 'a'}, {U'Æ', 'A'}, {U'ő', 'o'}, {U'ö', 'o'},
    {U'Ó', 'O'}, {U'ű', 'u'}, {U'Ú', 'U'}, {U'Ű', 'U'}, {U'Ö', 'O'}, {U'Ü', 'U'}, {U'á', 'a'},
    {U'í', 'i'}, {U'ó', 'o'}, {U'ú', 'u'}, {U'ñ', 'n'}, {U'Ñ', 'N'}, {U'Ő', 'O'}, {U'ƒ', 'f'},
    {U'ß', 's'}, {U'ª', 'a'}, {U'º', 'o'}, {U'µ', 'u'}, {U'ì', 'i'}, {U'Å', 'A'}, {U'ô', 'o'},
    {U'ò', 'o'}, {U'û', 'u'}, {U'ù', 'u'}, {U'ÿ', 'y'}, {U'¥', 'Y'}, {U'¢', 'c'}, {U'£', 'L'},
};

// Signs by their look.
constexpr std::pair<char32_t, char> kLookAlikes[] = {
    {U'∙', '.'}, {U'·', '.'}, {U'•', '.'}, {U'≈', '~'}, {U'≡', '='}, {U'±', '+'},
    {U'÷', '/'}, {U'≥', '>'}, {U'≤', '<'}, {U'°', 'o'}, {U'²', '2'}, {U'ⁿ', 'n'},
    {U'√', 'v'}, {U'←', '<'}, {U'→', '>'}, {U'↑', '^'}, {U'↓', 'v'}, {U'«', '<'},
    {U'»', '>'}, {U'¡', '!'}, {U'¿', '?'}, {U'¬', '-'}, {U'⌐', '-'}, {U'\u00A0', ' '},
    {U'►', '>'}, {U'◄', '<'}, {U'▲', '^'}, {U'▼', 'v'}, {U'▬', '-'}, {U'§', 'S'},
};

// Box drawing U+2500..U+257F: what each piece joins (bit 0 left, 1 right, 2 up, 3 down).
int BoxArms(char32_t c) {
  switch (c) {
    case U'─':
    case U'═':
    case U'━':
      return 0b0011;
    case U'│':
    case U'║':
    case U'┃':
      return 0b1100;
    case U'┌':
    case U'╔':
    case U'╒':
    case U'╓':
      return 0b1010;
    case U'┐':
    case U'╗':
    case U'╕':
    case U'╖':
      return 0b1001;
    case U'└':
    case U'╚':
    case U'╘':
    case U'╙':
      return 0b0110;
    case U'┘':
    case U'╝':
    case U'╛':
    case U'╜':
      return 0b0101;
    case U'├':
    case U'╠':
    case U'╞':
    case U'╟':
      return 0b1110;
    case U'┤':
    case U'╣':
    case U'╡':
    case U'╢':
      return 0b1101;
    case U'┬':
    case U'╦':
    case U'╤':
    case U'╥':
      return 0b1011;
    case U'┴':
    case U'╩':
    case U'╧':
    case U'╨':
      return 0b0111;
    case U'┼':
    case U'╬':
    case U'╪':
    case U'╫':
      return 0b1111;
    default:
      return 0;
  }
}

bool IsBlock(char32_t c) { return (c >= 0x2580 && c <= 0x259F) || c == U'■'; }

// Converts UTF-8 into a set, character by character, so that one the set lacks can be
// replaced by its stand-in.
class Converter {
 public:
  explicit Converter(const std::string& charset) {
    if (!IsUtf8Name(charset)) cd_ = iconv_open(charset.c_str(), "UTF-8");
  }
  ~Converter() {
    if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Appends c in the set; answers false (appending nothing) when the set lacks it.
  bool Append(char32_t c, std::string* out) {
    if (c < 0x80) {
      out->push_back(static_cast<char>(c));
      return true;
    }
    if (cd_ == reinterpret_cast<iconv_t>(-1)) return false;  // a set iconv does not know: ASCII
    std::string utf8;
    cp::AppendUtf8(c, &utf8);
    char result[16];
    char* in = utf8.data();
    size_t inLeft = utf8.size();
    char* to = result;
    size_t toLeft = sizeof result;
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    const size_t n = iconv(cd_, &in, &inLeft, &to, &toLeft);
    // Back to the initial shift state, for the stateful sets.
    const size_t end = iconv(cd_, nullptr, nullptr, &to, &toLeft);
    // A conversion that only approximated the character (a count of irreversible
    // conversions above 0) is no form of it.
    if (n != 0 || end == static_cast<size_t>(-1) || inLeft != 0) return false;
    out->append(result, static_cast<size_t>(to - result));
    return true;
  }

 private:
  iconv_t cd_ = reinterpret_cast<iconv_t>(-1);
};

GlyphTable MakeGlyphs(const std::string& charset) {
  GlyphTable table{};
  const bool utf8 = IsUtf8Name(charset);
  Converter converter(charset);
  for (int b = 0; b < 256; ++b) {
    const char32_t c = cp::ToUnicode(static_cast<uint8_t>(b));
    std::string s;
    if (utf8) {
      cp::AppendUtf8(c, &s);
    } else if (!converter.Append(c, &s) || s.size() > 4) {
      s.assign(1, StandIn(c));
    }
    GlyphBytes& g = table[static_cast<size_t>(b)];
    g.length = static_cast<uint8_t>(std::min<size_t>(s.size(), sizeof g.data));
    std::memcpy(g.data, s.data(), g.length);
  }
  return table;
}

}  // namespace

const Charset& UserCharset() {
  static const Charset charset = [] {
    Charset c;
    // The environment's LC_CTYPE, read with setlocale and put back at once: the process's
    // own locale stays C, so the C library's character classes do not change.
    const char* current = setlocale(LC_CTYPE, nullptr);
    const std::string saved = current ? current : "C";
    if (setlocale(LC_CTYPE, "") != nullptr) {
      const char* name = nl_langinfo(CODESET);
      c.name = name ? name : "";
    }
    setlocale(LC_CTYPE, saved.c_str());
    if (c.name.empty()) c.name = "ANSI_X3.4-1968";
    c.utf8 = IsUtf8Name(c.name);
    return c;
  }();
  return charset;
}

char StandIn(char32_t c) {
  if (const int arms = BoxArms(c); arms != 0) return arms == 0b0011 ? '-' : arms == 0b1100 ? '|' : '+';
  if (c >= 0x2500 && c <= 0x257F) return '+';
  if (IsBlock(c)) return '#';
  for (const auto& [letter, plain] : kPlainLetters)
    if (letter == c) return plain;
  for (const auto& [sign, look] : kLookAlikes)
    if (sign == c) return look;
  if (c >= 0x20 && c < 0x7F) return static_cast<char>(c);
  return '?';
}

char LineDrawingName(char32_t c) {
  switch (BoxArms(c)) {
    case 0b0011:
      return 'q';
    case 0b1100:
      return 'x';
    case 0b1010:
      return 'l';
    case 0b1001:
      return 'k';
    case 0b0110:
      return 'm';
    case 0b0101:
      return 'j';
    case 0b1110:
      return 't';
    case 0b1101:
      return 'u';
    case 0b1011:
      return 'w';
    case 0b0111:
      return 'v';
    case 0b1111:
      return 'n';
    default:
      return 0;
  }
}

GlyphTable GlyphsFor(const std::string& charset) { return MakeGlyphs(charset); }

const GlyphTable& UserGlyphs() {
  static const GlyphTable table = MakeGlyphs(UserCharset().name);
  return table;
}

void PrepareUserText() { UserGlyphs(); }

std::string ForCharset(std::string_view utf8, const std::string& charset) {
  if (IsUtf8Name(charset)) return std::string(utf8);
  Converter converter(charset);
  std::string out;
  out.reserve(utf8.size());
  size_t at = 0;
  while (at < utf8.size()) {
    char32_t c = 0;
    const size_t len = cp::DecodeUtf8(utf8.substr(at), &c);
    if (len == 0) {
      out.push_back(utf8[at++]);
      continue;
    }
    if (!converter.Append(c, &out)) out.push_back(StandIn(c));
    at += len;
  }
  return out;
}

std::string ForUser(std::string_view utf8) {
  const Charset& charset = UserCharset();
  if (charset.utf8) return std::string(utf8);
  return ForCharset(utf8, charset.name);
}

TypedText::TypedText(const std::string& charset) {
  if (IsUtf8Name(charset)) return;
  iconv_t cd = iconv_open("UTF-8", charset.c_str());
  // A set iconv does not know: ASCII, whose other bytes are dropped.
  if (cd == reinterpret_cast<iconv_t>(-1)) cd = iconv_open("UTF-8", "ASCII");
  if (cd != reinterpret_cast<iconv_t>(-1)) cd_ = cd;
}

TypedText::~TypedText() {
  if (cd_) iconv_close(static_cast<iconv_t>(cd_));
}

std::string TypedText::Feed(std::string_view bytes) {
  if (!cd_) return std::string(bytes);
  std::string in = pending_ + std::string(bytes);
  pending_.clear();
  std::string out;
  char buffer[256];
  char* from = in.data();
  size_t left = in.size();
  while (left > 0) {
    char* to = buffer;
    size_t room = sizeof buffer;
    const size_t n = iconv(static_cast<iconv_t>(cd_), &from, &left, &to, &room);
    out.append(buffer, static_cast<size_t>(to - buffer));
    if (n != static_cast<size_t>(-1) || errno == E2BIG) continue;
    if (errno == EINVAL && left < 8) {
      pending_.assign(from, left);  // the rest of a character comes with the next read
      break;
    }
    ++from;  // no character of the set: dropped
    --left;
  }
  return out;
}

}  // namespace lt
