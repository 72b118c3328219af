// The spaced title form: "∙T∙I∙T∙L∙E∙".
#include "text/title_form.h"

namespace {

constexpr char kSpacer = '\xF9';  // ∙

}  // namespace

std::string SpacedCaps(const std::string& text) {
  std::string out(1, kSpacer);
  for (char c : text) {
    if (out.size() >= 255) break;
    out += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    out += kSpacer;
  }
  // A Pascal string holds 255 characters; the rest of a long title is cut off.
  if (out.size() > 255) out.resize(255);
  return out;
}
