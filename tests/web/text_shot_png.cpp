// The headless host's shot of a text screen (NAME.txt and NAME.attr) as the pixels a real
// host shows for it: the cells in the readers' font through the default palette, blinking
// characters in their shown phase and no cursor, 640 x 400, as an 8-bit RGB PNG. The browser
// tests compare the web host's canvas with it.
// Usage: web_text_shot NAME.txt NAME.attr OUT.png
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "platform/hosts/sdl/host_sdl.h"
#include "platform/machine/machine.h"
#include "platform/png_write.h"

namespace {

bool ReadLines(const char* path, std::vector<std::string>* lines) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) lines->push_back(line);
  return lines->size() == 25;
}

int Fail(const std::string& why) {
  std::fprintf(stderr, "web_text_shot: %s\n", why.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return Fail("usage: web_text_shot NAME.txt NAME.attr OUT.png");
  std::vector<std::string> text, attr;
  if (!ReadLines(argv[1], &text)) return Fail(std::string("not 25 lines: ") + argv[1]);
  if (!ReadLines(argv[2], &attr)) return Fail(std::string("not 25 lines: ") + argv[2]);
  plat::Machine m;
  plat::InitMachine(m, plat::Settings{});
  plat::SetTextMode(m, 3);
  m.cursorShape = 0x2607;  // hidden: the shot records no cursor
  m.mouse.visibility = -1;  // the shot's attributes already show the pointer's cell
  for (int row = 0; row < 25; ++row) {
    std::string bytes, error;
    if (!cp::FromUtf8(text[row], &bytes, &error)) return Fail("line " + std::to_string(row + 1) + ": " + error);
    if (bytes.size() != 80 || attr[row].size() != 160) return Fail("line " + std::to_string(row + 1) + ": not 80 cells");
    for (int column = 0; column < 80; ++column) {
      const size_t cell = static_cast<size_t>(row * 80 + column) * 2;
      m.text[cell] = static_cast<uint8_t>(bytes[column]);
      m.text[cell + 1] = static_cast<uint8_t>(std::stoi(attr[row].substr(column * 2, 2), nullptr, 16));
    }
  }
  std::vector<uint32_t> argb(640 * 400);
  plat::sdl::ComposeText(m, true, false, argb.data(), 640);
  std::vector<uint8_t> rgb(argb.size() * 3);
  for (size_t i = 0; i < argb.size(); ++i) {
    rgb[i * 3] = static_cast<uint8_t>(argb[i] >> 16);
    rgb[i * 3 + 1] = static_cast<uint8_t>(argb[i] >> 8);
    rgb[i * 3 + 2] = static_cast<uint8_t>(argb[i]);
  }
  std::string error;
  if (!plat::WritePngRgb(argv[3], 640, 400, rgb.data(), &error)) return Fail(error);
  return 0;
}
