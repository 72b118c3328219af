// The section menus (fixed 33-byte lines) and the main menu's item scan, as the readers see them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "archive/issue_tables.h"

namespace qvbuild {

struct MenuEntry {
  char kind = '0';            // '0' heading, '1' article, '2' picture
  std::string title;          // code-page bytes, at most 30
  std::string source;         // an article's hand-written text under issue/articles/, or empty
  std::vector<int> pictures;  // pictures that a generated article shows ("pic NN")
  std::string theme;          // the pool theme of a generated article ("theme KEY"); else by title
  int sourceLine = 0;
};

struct SectionMenu {
  std::string where;
  std::vector<MenuEntry> entries;
};

// Reads a menu list: one entry a line, "H | title", "A | title [| options]", "P | title";
// an article's options are its hand-written text (file.txt), or for a generated one
// "pic NN ..." and "theme KEY". "%%" lines are comments and empty lines are skipped.
bool ParseSectionMenu(std::string_view source, const std::string& where, SectionMenu* menu,
                      std::string* error);

// The menu chunk: one 33-byte line per entry (title padded to 30, kind digit, CR LF); the
// last line without its CR LF when lastLineEnds is false.
std::string SectionMenuChunk(const SectionMenu& menu, bool lastLineEnds);

// Where the main menu's scan (archive/menu_scan.h) puts an item.
struct MainMenuItemPlace {
  int page = 0;
  int line = 0;    // line of the page, from 1
  int column = 0;  // counted characters before the item on its line
  std::string title;  // the item's text, without the 232s
};

// Scans a main-menu text with the readers' scan, with linesPerPage lines to a page (17 in
// gfxread, 13 in txtread): the items up to the 11th.
std::vector<MainMenuItemPlace> ScanMainMenuItems(std::string_view text, int linesPerPage);

}  // namespace qvbuild
