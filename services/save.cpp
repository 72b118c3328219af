// Saving the current article (and, in the graphical reader, help and pictures).
#include "services/save.h"

#include <string>

// Saving is not built yet: the save toggle and its button work, choosing an entry or
// a page with it on saves nothing so far.
void SaveCurrent() {}

std::string ZeroPad3(int32_t n) {
  std::string text = std::to_string(n);
  // The padding looks at the low 16 bits only, as a signed number.
  const int16_t low = static_cast<int16_t>(n);
  if (low >= 1 && low <= 9) return "00" + text;
  if (low >= 10 && low <= 99) return "0" + text;
  return text;
}
