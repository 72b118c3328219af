// One line of a section menu as the catalogue keeps it and a list page shows it: plain
// data that the reader core fills and the presentation draws.
#pragma once

#include <cstdint>

#include "reader_config.h"

struct CatalogueEntry {
  uint8_t titleLength;
  uint8_t title[30];
  uint8_t kind;  // 0 heading, 1 article, 2 picture; other values possible
  cfg::ScreenCoord x, y;
  uint16_t number;
  uint8_t ordinal;
};
