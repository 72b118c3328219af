// Reads a start-screen source: a legend of colour letters, then the text layer and the colour layer.
#include "tools/builder/texts/screens.h"

#include <map>
#include <sstream>
#include <vector>

#include "platform/codepage.h"

namespace qvbuild {
namespace {

std::string At(const std::string& where, int line) { return where + ":" + std::to_string(line) + ": "; }

}  // namespace

bool ParseScreen(std::string_view source, const std::string& where, std::string* image,
                 std::string* error) {
  std::map<char, uint8_t> legend;
  char firstKey = 0;
  std::vector<std::string> text, colour;
  std::vector<int> textLine, colourLine;
  enum class Part { kNone, kLegend, kText, kColour } part = Part::kNone;

  int number = 0;
  size_t start = 0;
  while (start < source.size()) {
    size_t end = source.find('\n', start);
    if (end == std::string_view::npos) end = source.size();
    std::string line(source.substr(start, end - start));
    start = end + 1;
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("%%", 0) == 0) continue;
    if (line == "[legend]") { part = Part::kLegend; continue; }
    if (line == "[text]") { part = Part::kText; continue; }
    if (line == "[colour]") { part = Part::kColour; continue; }
    switch (part) {
      case Part::kNone:
        if (!line.empty()) {
          *error = At(where, number) + "text before [legend], [text] or [colour]";
          return false;
        }
        break;
      case Part::kLegend: {
        if (line.empty()) break;
        // "K fg bg" or "K fg bg blink": the letter K paints fg on bg.
        std::istringstream fields(line.substr(1));
        int fg = -1, bg = -1;
        std::string blink;
        fields >> fg >> bg >> blink;
        if (line.size() < 2 || line[1] != ' ' || fg < 0 || fg > 15 || bg < 0 || bg > 7 ||
            (!blink.empty() && blink != "blink")) {
          *error = At(where, number) + "a legend line is: letter, foreground 0-15, background 0-7 [blink]";
          return false;
        }
        if (legend.empty()) firstKey = line[0];
        legend[line[0]] = static_cast<uint8_t>(fg | bg << 4 | (blink.empty() ? 0 : 0x80));
        break;
      }
      case Part::kText:
        text.push_back(line);
        textLine.push_back(number);
        break;
      case Part::kColour:
        colour.push_back(line);
        colourLine.push_back(number);
        break;
    }
  }
  // Trailing empty lines of a layer are only the file's end.
  while (!text.empty() && text.back().empty() && text.size() > kScreenRows) text.pop_back();
  while (!colour.empty() && colour.back().empty() && colour.size() > kScreenRows) colour.pop_back();
  if (legend.empty()) {
    *error = where + ": the [legend] names no colour";
    return false;
  }
  if (text.size() > kScreenRows || colour.size() > kScreenRows) {
    *error = where + ": a layer has more than 25 rows";
    return false;
  }

  image->assign(kScreenBytes, '\0');
  for (int row = 0; row < kScreenRows; ++row) {
    std::string cells;
    if (row < static_cast<int>(text.size())) {
      std::string why;
      if (!cp::FromUtf8(text[row], &cells, &why)) {
        *error = At(where, textLine[row]) + why;
        return false;
      }
      if (cells.size() > kScreenColumns) {
        *error = At(where, textLine[row]) + "row of " + std::to_string(cells.size()) +
                 " cells; a screen is 80 wide";
        return false;
      }
    }
    cells.resize(kScreenColumns, ' ');
    const std::string paint = row < static_cast<int>(colour.size()) ? colour[row] : std::string();
    if (paint.size() > kScreenColumns) {
      *error = At(where, colourLine[row]) + "colour row wider than 80";
      return false;
    }
    for (int column = 0; column < kScreenColumns; ++column) {
      const char key = column < static_cast<int>(paint.size()) ? paint[column] : firstKey;
      const auto found = legend.find(key);
      if (found == legend.end()) {
        *error = At(where, colourLine[row]) + "colour letter '" + std::string(1, key) +
                 "' is not in the legend";
        return false;
      }
      (*image)[row * 160 + column * 2] = cells[column];
      (*image)[row * 160 + column * 2 + 1] = static_cast<char>(found->second);
    }
  }
  return true;
}

}  // namespace qvbuild
