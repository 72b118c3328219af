// Reads the notation of the text sources into code-page lines and fits them to their sizes.
#include "tools/builder/texts/notation.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "platform/codepage.h"

namespace qvbuild {
namespace {

std::string At(const std::string& where, int line) { return where + ":" + std::to_string(line) + ": "; }

// Bytes that a character of the running text must not become: the readers would take them
// as markup or as console controls instead of drawing them.
bool RefusedInText(TextKind kind, uint8_t b) {
  switch (kind) {
    case TextKind::kPaged:
    case TextKind::kRunning:
      return IsMarkupByte(b) || b == 0 || b == 8 || b == 9 || b == 10 || b == 13;
    case TextKind::kConsole:
    case TextKind::kPlain:
      return b == 0 || b == 7 || b == 8 || b == 9 || b == 10 || b == 13;
  }
  return true;
}

std::string Hex(uint8_t b) {
  static const char* digits = "0123456789ABCDEF";
  return std::string(1, digits[b >> 4]) + digits[b & 15] + "h";
}

int WidthFor(TextKind kind, std::string_view bytes) {
  return kind == TextKind::kPaged || kind == TextKind::kRunning ? DrawnWidth(bytes) : static_cast<int>(bytes.size());
}

}  // namespace

bool IsMarkupByte(uint8_t b) {
  return b == kColourYellow || b == kColourCyan || b == kColourGreen || b == kColourWhite ||
         b == kSilent239 || b == kSilent7 || b == kSilent26 || b == kPictureLink;
}

int DrawnWidth(std::string_view bytes) {
  int width = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const uint8_t b = static_cast<uint8_t>(bytes[i]);
    if (b == kPictureLink) {
      i += 2;
    } else if (!IsMarkupByte(b) && b != 13 && b != 10) {
      ++width;
    }
  }
  return width;
}

bool ParseNotationLine(std::string_view line, const std::string& where, int sourceLine,
                       TextKind kind, TextLine* out, std::string* error) {
  *out = TextLine{};
  out->sourceLine = sourceLine;
  enum class Align { kLeft, kCenter, kRight } align = Align::kLeft;
  std::string plain;  // UTF-8 run not yet converted

  auto flush = [&]() -> bool {
    if (plain.empty()) return true;
    std::string bytes, why;
    if (!cp::FromUtf8(plain, &bytes, &why)) {
      *error = At(where, sourceLine) + why;
      return false;
    }
    for (char ch : bytes) {
      const uint8_t b = static_cast<uint8_t>(ch);
      if (RefusedInText(kind, b)) {
        *error = At(where, sourceLine) + "a character of the text becomes byte " + Hex(b) +
                 ", which the readers would not draw; write markup with its {marker}";
        return false;
      }
    }
    out->bytes += bytes;
    plain.clear();
    return true;
  };
  auto markupOnly = [&](const std::string& name) -> bool {
    if (kind == TextKind::kPaged || kind == TextKind::kRunning) return true;
    *error = At(where, sourceLine) + "{" + name + "} is markup of paged text and not allowed here";
    return false;
  };

  for (size_t i = 0; i < line.size();) {
    const char ch = line[i];
    if (ch == '\t') {
      *error = At(where, sourceLine) + "tab character; use spaces";
      return false;
    }
    if (ch != '{') {
      plain += ch;
      ++i;
      continue;
    }
    if (i + 1 < line.size() && line[i + 1] == '{') {
      plain += '{';
      i += 2;
      continue;
    }
    const size_t close = line.find('}', i);
    if (close == std::string_view::npos) {
      *error = At(where, sourceLine) + "'{' without '}' (write {{ for a brace)";
      return false;
    }
    const std::string name(line.substr(i + 1, close - i - 1));
    const bool atStart = out->bytes.empty() && plain.empty() && align == Align::kLeft;
    i = close + 1;
    if (!flush()) return false;

    if (name == "y" || name == "c" || name == "g" || name == "w") {
      if (!markupOnly(name)) return false;
      out->bytes += static_cast<char>(name == "y"   ? kColourYellow
                                      : name == "c" ? kColourCyan
                                      : name == "g" ? kColourGreen
                                                    : kColourWhite);
    } else if (name == "nop" || name == "bel" || name == "eof") {
      if (!markupOnly(name)) return false;
      out->bytes += static_cast<char>(name == "nop" ? kSilent239 : name == "bel" ? kSilent7 : kSilent26);
    } else if (name == "pic" || name.rfind("pic ", 0) == 0) {
      if (!markupOnly("pic")) return false;
      out->bytes += static_cast<char>(kPictureLink);
      if (name != "pic") {
        const std::string digits = name.substr(4);
        if (digits.size() != 2 || !isdigit(static_cast<unsigned char>(digits[0])) ||
            !isdigit(static_cast<unsigned char>(digits[1]))) {
          *error = At(where, sourceLine) + "{" + name + "}: a picture link takes two digits, e.g. {pic 07}";
          return false;
        }
        out->bytes += digits;
      }
    } else if (name.size() > 1 && name[0] == '#') {
      if (!markupOnly(name)) return false;
      int value = 0;
      bool ok = name.size() <= 4;
      for (size_t k = 1; ok && k < name.size(); ++k) {
        ok = isdigit(static_cast<unsigned char>(name[k]));
        value = value * 10 + (name[k] - '0');
      }
      if (!ok || value < 1 || value > 255 || value == 10 || value == 13) {
        *error = At(where, sourceLine) + "{" + name + "}: a byte is 1 to 255, not CR or LF";
        return false;
      }
      out->bytes += static_cast<char>(value);
    } else if (name == "pad") {
      out->pads.push_back(out->bytes.size());
    } else if (name == "noeol") {
      if (kind == TextKind::kPlain) {
        *error = At(where, sourceLine) + "{noeol} has no meaning here";
        return false;
      }
      out->endOfLine = false;
    } else if (name == "center" || name == "right") {
      if (kind == TextKind::kPlain || !atStart) {
        *error = At(where, sourceLine) + "{" + name + "} must open a line of a paged or console text";
        return false;
      }
      align = name == "center" ? Align::kCenter : Align::kRight;
    } else {
      *error = At(where, sourceLine) + "unknown marker {" + name + "}";
      return false;
    }
  }
  if (!flush()) return false;

  const int limit = kind == TextKind::kConsole ? kConsoleWidth : kPageWidth;
  const int width = WidthFor(kind, out->bytes);
  if (align != Align::kLeft) {
    if (!out->pads.empty()) {
      *error = At(where, sourceLine) + "{pad} cannot stand in an aligned line";
      return false;
    }
    const int room = std::max(0, limit - width);
    out->bytes.insert(0, static_cast<size_t>(align == Align::kCenter ? room / 2 : room), ' ');
  }
  if ((kind == TextKind::kPaged || kind == TextKind::kConsole) && WidthFor(kind, out->bytes) > limit) {
    *error = At(where, sourceLine) + "line of " + std::to_string(WidthFor(kind, out->bytes)) +
             " characters; at most " + std::to_string(limit) + " fit";
    return false;
  }
  return true;
}

bool ParseNotation(std::string_view source, const std::string& where, TextKind kind,
                   ParsedText* text, std::string* error) {
  text->where = where;
  text->kind = kind;
  text->lines.clear();
  if (source.size() >= 3 && source.substr(0, 3) == "\xEF\xBB\xBF") source.remove_prefix(3);
  int number = 0;
  size_t start = 0;
  while (start < source.size()) {
    size_t end = source.find('\n', start);
    if (end == std::string_view::npos) end = source.size();
    std::string_view raw = source.substr(start, end - start);
    start = end + 1;
    ++number;
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    if (raw.substr(0, 2) == "%%") continue;
    TextLine line;
    if (!ParseNotationLine(raw, where, number, kind, &line, error)) return false;
    text->lines.push_back(std::move(line));
  }
  return true;
}

bool ReadWholeFile(const std::string& path, std::string* contents, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = path + ": cannot be read";
    return false;
  }
  std::ostringstream buffer;
  buffer << in.rdbuf();
  *contents = buffer.str();
  return true;
}

bool ParseNotationFile(const std::string& path, const std::string& where, TextKind kind,
                       ParsedText* text, std::string* error) {
  std::string source;
  return ReadWholeFile(path, &source, error) && ParseNotation(source, where, kind, text, error);
}

std::string JoinNatural(const std::vector<TextLine>& lines) {
  std::string out;
  for (const TextLine& line : lines) {
    out += line.bytes;
    if (line.endOfLine) out += "\r\n";
  }
  return out;
}

bool JoinToSize(const ParsedText& text, size_t size, std::string* out, std::string* error,
                int maxWidth) {
  if (maxWidth <= 0) maxWidth = text.kind == TextKind::kConsole ? kConsoleWidth : kPageWidth;
  const std::string natural = JoinNatural(text.lines);
  if (natural.size() > size) {
    *error = text.where + ": " + std::to_string(natural.size()) + " bytes, " +
             std::to_string(natural.size() - size) + " more than its size of " + std::to_string(size);
    return false;
  }
  // The missing bytes fill the pads in order, each as far as its line has room: long runs of
  // spaces pack into a few bytes, many short ones would not.
  const size_t lineCount = text.lines.size();
  std::vector<size_t> room(lineCount, 0);
  std::vector<std::vector<size_t>> take(lineCount);
  size_t total = 0;
  for (size_t k = 0; k < lineCount; ++k) {
    const TextLine& line = text.lines[k];
    take[k].assign(line.pads.size(), 0);
    const int width = WidthFor(text.kind, line.bytes);
    if (!line.pads.empty() && width < maxWidth) room[k] = static_cast<size_t>(maxWidth - width);
    total += room[k];
  }
  size_t missing = size - natural.size();
  if (total < missing) {
    *error = text.where + ": " + std::to_string(natural.size()) + " bytes, " + std::to_string(missing) +
             " short of its size of " + std::to_string(size) + ", and its {pad} points have room for only " +
             std::to_string(total);
    return false;
  }
  for (size_t k = 0; k < lineCount && missing > 0; ++k) {
    if (take[k].empty()) continue;
    const size_t n = std::min(room[k], missing);
    take[k][0] = n;
    missing -= n;
  }
  out->clear();
  for (size_t k = 0; k < lineCount; ++k) {
    const TextLine& line = text.lines[k];
    std::string bytes = line.bytes;
    // Later pads first, so that the offsets of the earlier ones stay valid.
    for (size_t p = line.pads.size(); p-- > 0;) bytes.insert(line.pads[p], take[k][p], ' ');
    *out += bytes;
    if (line.endOfLine) *out += "\r\n";
  }
  return true;
}

}  // namespace qvbuild
