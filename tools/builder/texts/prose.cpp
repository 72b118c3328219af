// Paragraphs and sentences of built texts, for the repetition limits.
#include "tools/builder/texts/prose.h"

#include "tools/builder/texts/notation.h"

namespace qvbuild {
namespace {

bool IsCapital(uint8_t b) {
  if (b >= 'A' && b <= 'Z') return true;
  switch (b) {
    case 0x8F: case 0x90: case 0x8D: case 0x95: case 0x99: case 0xA7: case 0x97: case 0x9A: case 0x98:
      return true;
    default:
      return false;
  }
}

// A line of running text: words, no drawing characters (176 … 223), no aligned columns
// (two spaces inside), no dotted leaders.
bool IsProseLine(std::string_view line) {
  size_t a = 0, b = line.size();
  while (a < b && line[a] == ' ') ++a;
  while (b > a && line[b - 1] == ' ') --b;
  if (a == b) return false;
  const std::string_view inner = line.substr(a, b - a);
  for (char ch : inner) {
    const uint8_t u = static_cast<uint8_t>(ch);
    if ((u >= 176 && u <= 223) || u == kPictureLink) return false;
  }
  // A leader is dots after a space or four and more; an ellipsis ("szóval...") is prose.
  return inner.find("  ") == std::string_view::npos && inner.find(" ..") == std::string_view::npos &&
         inner.find("....") == std::string_view::npos && inner.find(' ') != std::string_view::npos;
}

}  // namespace

std::string ProseKey(std::string_view paragraph) {
  std::string out;
  for (char ch : paragraph) {
    const uint8_t u = static_cast<uint8_t>(ch);
    if (IsMarkupByte(u) || ch == '\r' || ch == '\n') continue;
    if (ch == ' ' && (out.empty() || out.back() == ' ')) continue;
    out += ch;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

std::vector<ProseParagraph> ProseParagraphs(std::string_view text) {
  std::vector<ProseParagraph> out;
  std::string current;
  int first = 0, number = 0;
  auto end = [&] {
    if (!current.empty()) out.push_back({ProseKey(current), first});
    current.clear();
  };
  size_t start = 0;
  while (start <= text.size()) {
    size_t stop = text.find('\n', start);
    if (stop == std::string_view::npos) stop = text.size();
    std::string_view line = text.substr(start, stop - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    ++number;
    if (IsProseLine(line)) {
      if (current.empty()) first = number;
      else current += ' ';
      current += line;
    } else {
      end();
    }
    if (stop == text.size()) break;
    start = stop + 1;
  }
  end();
  return out;
}

std::vector<std::string> Sentences(std::string_view paragraph) {
  std::vector<std::string> out;
  size_t from = 0;
  for (size_t i = 0; i + 2 < paragraph.size(); ++i) {
    const char ch = paragraph[i];
    if ((ch == '.' || ch == '!' || ch == '?') && paragraph[i + 1] == ' ' &&
        IsCapital(static_cast<uint8_t>(paragraph[i + 2]))) {
      out.emplace_back(paragraph.substr(from, i + 1 - from));
      from = i + 2;
    }
  }
  if (from < paragraph.size()) out.emplace_back(paragraph.substr(from));
  return out;
}

void IssueUsage::AddText(std::string_view text) {
  for (const ProseParagraph& p : ProseParagraphs(text)) {
    if (DrawnWidth(p.text) > kParagraphLimit) paragraphs.insert(p.text);
    for (const std::string& s : Sentences(p.text))
      if (DrawnWidth(s) > kSentenceLimit) ++sentences[s];
  }
}

}  // namespace qvbuild
