// The readers' pages as the tools check texts against them: the builder's lint and qvtool's
// check hold a text to the same numbers.
#pragma once

namespace qvcommon {

constexpr int kPageWidth = 76;  // characters that a page line holds
// Lines of a page, and main-menu items on the menu's first page, in gfxread and in txtread.
constexpr int kGfxPageLines = 17, kTxtPageLines = 13;
constexpr int kGfxItemsOnPage1 = 10, kTxtItemsOnPage1 = 8;
constexpr int kMaxPages = 98;  // the page start table's capacity

}  // namespace qvcommon
