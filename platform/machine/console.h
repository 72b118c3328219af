// The console layer over text memory (the CRT unit's window, cursor and attribute).
#pragma once

#include <cstdint>
#include <string>

namespace plat {

struct Machine;

struct Console {
  uint8_t x1 = 1, y1 = 1, x2 = 80, y2 = 25;  // window, absolute, inclusive
  uint8_t cx = 1, cy = 1;                    // cursor, absolute
  uint8_t attr = 7;
};

// Columns and rows count from 1; the window is absolute.
void ConsoleWindow(Machine& m, uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2);
void ConsoleClear(Machine& m);
void ConsoleGoto(Machine& m, uint8_t column, uint8_t row);  // relative to the window
void ConsolePut(Machine& m, uint8_t ch);                    // one byte with its control rules
void ConsoleScrollUp(Machine& m);
uint8_t ForegroundRule(uint8_t attribute, uint8_t colour);
uint8_t BackgroundRule(uint8_t attribute, uint8_t colour);
// What one console byte becomes on standard output before any video mode is set: UTF-8
// through the code page, CR dropped, LF a newline, BEL and BS as themselves.
std::string ConsoleStreamText(uint8_t ch);

}  // namespace plat
