// Section-menu lists to menu chunks, and the main menu's items as the readers' scan finds them.
#include "tools/builder/texts/menus.h"

#include "archive/menu_scan.h"
#include "tools/builder/texts/notation.h"

namespace qvbuild {
namespace {

std::string At(const std::string& where, int line) { return where + ":" + std::to_string(line) + ": "; }

std::string Trim(std::string_view s) {
  size_t a = 0, b = s.size();
  while (a < b && s[a] == ' ') ++a;
  while (b > a && s[b - 1] == ' ') --b;
  return std::string(s.substr(a, b - a));
}

}  // namespace

bool ParseSectionMenu(std::string_view source, const std::string& where, SectionMenu* menu,
                      std::string* error) {
  menu->where = where;
  menu->entries.clear();
  int number = 0;
  size_t start = 0;
  while (start < source.size()) {
    size_t end = source.find('\n', start);
    if (end == std::string_view::npos) end = source.size();
    std::string_view line = source.substr(start, end - start);
    start = end + 1;
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.substr(0, 2) == "%%" || Trim(line).empty()) continue;

    std::vector<std::string_view> fields;
    for (size_t from = 0;;) {
      const size_t bar = line.find('|', from);
      fields.push_back(line.substr(from, bar == std::string_view::npos ? line.npos : bar - from));
      if (bar == std::string_view::npos) break;
      from = bar + 1;
    }
    MenuEntry entry;
    entry.sourceLine = number;
    const std::string kind = Trim(fields[0]);
    if (kind == "H") entry.kind = '0';
    else if (kind == "A") entry.kind = '1';
    else if (kind == "P") entry.kind = '2';
    else {
      *error = At(where, number) + "an entry is \"H | title\", \"A | title\" or \"P | title\"";
      return false;
    }
    if (fields.size() < 2 || fields.size() > 3 || (fields.size() == 3 && entry.kind != '1')) {
      *error = At(where, number) + "wrong number of '|' fields";
      return false;
    }
    // The title keeps its leading spaces after the one that follows the bar.
    std::string_view title = fields[1];
    if (!title.empty() && title.front() == ' ') title.remove_prefix(1);
    while (!title.empty() && title.back() == ' ') title.remove_suffix(1);
    TextLine converted;
    if (!ParseNotationLine(title, where, number, TextKind::kPlain, &converted, error)) return false;
    if (!converted.pads.empty()) {
      *error = At(where, number) + "{pad} has no meaning in a menu title";
      return false;
    }
    if (converted.bytes.size() > kSectionMenuTitleBytes) {
      *error = At(where, number) + "title of " + std::to_string(converted.bytes.size()) +
               " characters; at most 30 fit";
      return false;
    }
    entry.title = converted.bytes;
    if (fields.size() == 3) {
      std::vector<std::string> words;
      {
        const std::string option = Trim(fields[2]);
        size_t k = 0;
        while (k < option.size()) {
          while (k < option.size() && option[k] == ' ') ++k;
          size_t e = k;
          while (e < option.size() && option[e] != ' ') ++e;
          if (e > k) words.push_back(option.substr(k, e - k));
          k = e;
        }
      }
      for (size_t k = 0; k < words.size(); ++k) {
        const std::string& w = words[k];
        if (w.size() > 4 && w.substr(w.size() - 4) == ".txt") {
          entry.source = w;
        } else if (w == "theme" && k + 1 < words.size()) {
          TextLine key;
          if (!ParseNotationLine(words[++k], where, number, TextKind::kPlain, &key, error)) return false;
          entry.theme = key.bytes;
        } else if (w == "pic") {
          while (k + 1 < words.size() && words[k + 1].size() == 2 && isdigit(static_cast<unsigned char>(words[k + 1][0])) &&
                 isdigit(static_cast<unsigned char>(words[k + 1][1])))
            entry.pictures.push_back(std::stoi(words[++k]));
          if (entry.pictures.empty()) {
            *error = At(where, number) + "\"pic\" takes two-digit picture numbers";
            return false;
          }
        } else {
          *error = At(where, number) + "unknown option \"" + w + "\" (file.txt, pic NN, theme KEY)";
          return false;
        }
      }
      if (!entry.source.empty() && (!entry.pictures.empty() || !entry.theme.empty())) {
        *error = At(where, number) + "a hand-written article places its own pictures and has no theme";
        return false;
      }
    }
    menu->entries.push_back(std::move(entry));
  }
  return true;
}

std::string SectionMenuChunk(const SectionMenu& menu, bool lastLineEnds) {
  std::string out;
  for (size_t i = 0; i < menu.entries.size(); ++i) {
    std::string line = menu.entries[i].title;
    line.resize(kSectionMenuTitleBytes, ' ');
    line += menu.entries[i].kind;
    if (i + 1 < menu.entries.size() || lastLineEnds) line += "\r\n";
    out += line;
  }
  return out;
}

std::vector<MainMenuItemPlace> ScanMainMenuItems(std::string_view text, int linesPerPage) {
  MenuScan scan;
  ScanMenuText(reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint32_t>(text.size()), linesPerPage + 1,
               &scan);
  std::vector<MainMenuItemPlace> items;
  for (uint32_t k = 1; k <= scan.opened && k <= kMainMenuItems; ++k) {
    const MenuScanItem& found = scan.items[k];
    MainMenuItemPlace item;
    item.page = found.page;
    item.line = found.line;
    item.column = found.column;
    item.title = std::string(text.substr(found.textStart - 1, found.textChars));
    items.push_back(std::move(item));
  }
  return items;
}

}  // namespace qvbuild
