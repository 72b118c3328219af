// The parts of the pager that both programs' pagers (core/pager_gfx.cpp and
// core/pager_txt.cpp) share with core/pager.cpp.
#pragma once

#include <cstdint>

namespace pager {

constexpr uint8_t kCR = 13, kLF = 10, kPictureLink = 249;

}  // namespace pager

// The page a pager run opens at: page 1 outside the main menu, or the page where help was
// asked for when an article is resumed.
void StartPagerPage();
// Clears the commands and cuts the pager's chunk into pages.
void PreparePagerText();
// The main menu's test after a click: a click on an item chooses it.
void MenuClickChoice(uint16_t x, uint16_t y);
