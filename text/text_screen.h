// The text screen: colour or monochrome, the colour translation, and the drawing
// operations of the text-mode reader (cells, areas, strings, the frame, the title line).
#pragma once

#include <cstdint>
#include <string>

#include "presentation/presentation.h"

extern uint8_t ColourDisplay;    // 1 colour, 0 monochrome
extern uint16_t VideoSegment;    // B800h or B000h

// Decides colour or monochrome from the display, the "MONO" switch and the start mode.
void SelectDisplay();

// A copy in which only a..z become A..Z.
std::string UpperCopy(const std::string& s);

// The console colours, translated for a monochrome display.
void SetTextColour(uint8_t colour);
void SetBackColour(uint8_t colour);

// Strings hold bytes of the code page (at most 255).
void PutCell(uint8_t column, uint8_t row, uint8_t foreground, uint8_t background, uint8_t character);
void ClearArea(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2);
void WriteAt(uint8_t column, uint8_t row, uint8_t foreground, uint8_t background, const std::string& text);
void DrawFrame();
// One byte of a page's text at the console's cursor, in the console's colour.
void PutPageByte(uint8_t b);
// The console window back to the whole screen.
void FullScreenWindow();
