// Colour or monochrome, and the translation of every colour for a monochrome display.
#include "text/text_screen.h"

#include "platform/dos.h"

uint8_t ColourDisplay = 1;
uint16_t VideoSegment = dos::kColourSegment;

std::string UpperCopy(const std::string& s) {
  std::string out = s.substr(0, 255);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

void SelectDisplay() {
  ColourDisplay = 1;
  VideoSegment = dos::kColourSegment;
  bool answered = false;
  const uint8_t code = dos::ReadDisplayCombination(&answered);
  const bool monoAdapter = answered && code == 1;
  bool mono = UpperCopy(dos::ParamStr(1)).find("MONO") != std::string::npos;
  if (!mono) mono = UpperCopy(dos::ParamStr(2)).find("MONO") != std::string::npos || monoAdapter;
  if (mono) {
    VideoSegment = dos::kColourSegment;
    ColourDisplay = 0;
  }
  if (dos::StartVideoMode() == 7) {
    VideoSegment = dos::kMonoSegment;
    ColourDisplay = 0;
  }
}

void SetTextColour(uint8_t colour) {
  if (!ColourDisplay) {
    switch (colour) {
      case 1:
      case 8:
        colour = 0;
        break;
      case 10:
      case 11:
      case 14:
        colour = 7;
        break;
      case 139:
        colour = 135;
        break;
      default:
        break;
    }
  }
  dos::ConTextColor(colour);
}

void SetBackColour(uint8_t colour) {
  if (!ColourDisplay) {
    if (colour == 1) colour = 0;
    else if (colour == 3) colour = 7;
  }
  dos::ConTextBackground(colour);
}
