// qvicons: the programs' desktop icons, cut from the issue's own pictures. Each icon is a
// square of one picture of "qv#10.pic", scaled by area averaging to the icon theme's sizes
// and written as SIZExSIZE/apps/NAME.png under the output folder.
//
//   qvicons PICTURE_FILE OUT_DIR NAME:K:X:Y:SIDE ...
//
// K is the picture (1 .. 39); X, Y the top-left corner and SIDE the side of the square, in
// the picture's pixels.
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

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) Fail("usage: qvicons PICTURE_FILE OUT_DIR NAME:K:X:Y:SIDE ...");
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) Fail(std::string("cannot read ") + argv[1]);
  const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::filesystem::path out = argv[2];

  for (int a = 3; a < argc; ++a) {
    const IconCut cut = ParseCut(argv[a]);
    qvtool::Picture picture;
    std::string fault;
    if (!qvtool::DecodePicture(file, cut.picture, &picture, &fault)) Fail(fault);
    const qvicons::Image rgb = qvicons::ToRgb(picture.width, picture.height, picture.pixels.data(),
                                              picture.palette.data());
    if (cut.side == 0 || cut.x + cut.side > rgb.width || cut.y + cut.side > rgb.height)
      Fail(cut.name + ": the square lies outside picture " + std::to_string(cut.picture));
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
