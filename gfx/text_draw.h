// Text on the graphical screen, drawn glyph by glyph from the reader's font.
#pragma once

#include <cstdint>
#include <string>

// One glyph at (x, y): columns x .. x+7, rows y+1 .. y+16, ink where the font has a 1.
void DrawGlyph(uint16_t x, uint16_t y, uint8_t ink, uint8_t paper, uint8_t code);
// A string of code-page bytes whose first pixel lands at (x+1, y+1).
void DrawText(uint16_t x, uint16_t y, uint8_t ink, uint8_t paper, const std::string& text);
// count full-block glyphs at (x, y): a solid bar in the ink colour.
void BlankBar(uint16_t x, uint16_t y, uint8_t count, uint8_t ink, uint8_t paper);
