// The line splitting of a paged text.
#include "tools/common/paged_lines.h"

namespace qvcommon {

std::vector<std::string_view> SplitAtCr(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r') continue;
    lines.push_back(text.substr(start, i - start));
    start = i + 1;
    if (start < text.size() && text[start] == '\n') ++start;
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

}  // namespace qvcommon
