// qvicons: the programs' icons, cut from the issue's own pictures. Each icon is a square of
// one picture of "qv#10.pic", scaled by area averaging. The desktop's icons go to the icon
// theme's sizes, as SIZExSIZE/apps/NAME.png under the output folder; a program's window icon
// goes into a C++ source, as the array SYMBOL of SIZE x SIZE pixels of red, green, blue and
// alpha (opaque), rows from the top.
//
//   qvicons PICTURE_FILE OUT_DIR NAME:K:X:Y:SIDE ...
//   qvicons --source OUT_CPP SYMBOL SIZE PICTURE_FILE NAME:K:X:Y:SIDE
//
// K is the picture (1 .. 39); X, Y the top-left corner and SIDE the side of the square, in
// the picture's pixels.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/png_write.h"
#include "tools/icons/scale.h"
#include "tools/qvtool/issue.h"

namespace {

constexpr int kSizes[] = {16, 32, 48, 64, 128, 256};

struct IconCut {
  std::string name;
  int picture = 0, x = 0, y = 0, side = 0;
};

[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "qvicons: %s\n", message.c_str());
  std::exit(1);
}

IconCut ParseCut(const std::string& text) {
  IconCut s;
  std::istringstream in(text);
  std::string field;
  std::vector<std::string> fields;
  while (std::getline(in, field, ':')) fields.push_back(field);
  if (fields.size() != 5 || fields[0].empty()) Fail("not NAME:K:X:Y:SIDE: " + text);
  s.name = fields[0];
  int* numbers[] = {&s.picture, &s.x, &s.y, &s.side};
  for (int i = 0; i < 4; ++i) {
    char* end = nullptr;
    const long v = std::strtol(fields[i + 1].c_str(), &end, 10);
    if (fields[i + 1].empty() || *end != '\0' || v < 0 || v > 100000) Fail("not a number: " + fields[i + 1]);
    *numbers[i] = int(v);
  }
  return s;
}

std::string ReadPictureFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) Fail(std::string("cannot read ") + path);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The cut's square of its picture, in the picture's colours.
qvicons::Image CutPicture(const std::string& file, const IconCut& cut) {
  qvtool::Picture picture;
  std::string fault;
  if (!qvtool::DecodePicture(file, cut.picture, &picture, &fault)) Fail(fault);
  const qvicons::Image rgb = qvicons::ToRgb(picture.width, picture.height, picture.pixels.data(),
                                            picture.palette.data());
  if (cut.side == 0 || cut.x + cut.side > rgb.width || cut.y + cut.side > rgb.height)
    Fail(cut.name + ": the square lies outside picture " + std::to_string(cut.picture));
  return rgb;
}

bool Identifier(const std::string& s) {
  if (s.empty() || std::isdigit(static_cast<unsigned char>(s[0]))) return false;
  for (char c : s)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  return true;
}

// The window icon as a C++ source.
int WriteSource(int argc, char** argv) {
  if (argc != 7) Fail("usage: qvicons --source OUT_CPP SYMBOL SIZE PICTURE_FILE NAME:K:X:Y:SIDE");
  const std::string out = argv[2], symbol = argv[3];
  if (!Identifier(symbol)) Fail("not a C++ name: " + symbol);
  char* end = nullptr;
  const long size = std::strtol(argv[4], &end, 10);
  if (*argv[4] == '\0' || *end != '\0' || size < 1 || size > 1024) Fail(std::string("not a size from 1 to 1024: ") + argv[4]);
  const IconCut cut = ParseCut(argv[6]);
  const qvicons::Image icon = qvicons::ScaleSquare(CutPicture(ReadPictureFile(argv[5]), cut), cut.x, cut.y,
                                                   cut.side, int(size));
  const std::string bound = std::to_string(size) + " * " + std::to_string(size) + " * 4";
  std::ostringstream text;
  text << "// Made by qvicons at build time from picture " << cut.picture << " of the issue's picture file: the\n"
       << "// square of side " << cut.side << " at (" << cut.x << ", " << cut.y << "), as " << size << " x " << size
       << " pixels of red, green, blue and alpha. Do not edit.\n"
       << "#include <cstdint>\n\n"
       << "extern const uint8_t " << symbol << "[" << bound << "];\n"
       << "const uint8_t " << symbol << "[" << bound << "] = {\n";
  const size_t pixels = size_t(size) * size_t(size);
  for (size_t i = 0; i < pixels; ++i) {
    if (i % 4 == 0) text << "   ";
    for (int c = 0; c < 3; ++c) text << " " << int(icon.rgb[i * 3 + c]) << ",";
    text << " 255,";
    if (i % 4 == 3 || i + 1 == pixels) text << "\n";
  }
  text << "};\n";
  // Written whole under a temporary name, so that a failed run leaves no half a source.
  const std::string temporary = out + ".tmp";
  {
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    file << text.str();
    if (!file.flush()) Fail("cannot write " + temporary);
  }
  std::error_code ec;
  std::filesystem::rename(temporary, out, ec);
  if (ec) Fail("cannot write " + out + ": " + ec.message());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::string(argv[1]) == "--source") return WriteSource(argc, argv);
  if (argc < 4) Fail("usage: qvicons PICTURE_FILE OUT_DIR NAME:K:X:Y:SIDE ...");
  const std::string file = ReadPictureFile(argv[1]);
  const std::filesystem::path out = argv[2];

  for (int a = 3; a < argc; ++a) {
    const IconCut cut = ParseCut(argv[a]);
    const qvicons::Image rgb = CutPicture(file, cut);
    for (int size : kSizes) {
      const qvicons::Image icon = qvicons::ScaleSquare(rgb, cut.x, cut.y, cut.side, size);
      const std::filesystem::path dir = out / (std::to_string(size) + "x" + std::to_string(size)) / "apps";
      std::error_code ec;
      std::filesystem::create_directories(dir, ec);
      if (ec) Fail("cannot create " + dir.string() + ": " + ec.message());
      std::string error;
      const std::string path = (dir / (cut.name + ".png")).string();
      if (!plat::WritePngRgb(path, size, size, icon.rgb.data(), &error)) Fail(path + ": " + error);
    }
  }
  return 0;
}
