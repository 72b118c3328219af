// placeholder
#include "tools/pictures_recipes.h"
namespace qvbuild {
using namespace art;
void DrawPicture13(Canvas& c, Palette& p, const KnobSet&) { ScreenPalette(p); for (int y = 0; y < c.height(); ++y) c.HLine(0, c.width() - 1, y, uint8_t(32 + y * 16 / c.height())); }
void DrawPicture14(Canvas& c, Palette& p, const KnobSet&) { ScreenPalette(p); for (int y = 0; y < c.height(); ++y) c.HLine(0, c.width() - 1, y, uint8_t(32 + y * 16 / c.height())); }
void DrawPicture15(Canvas& c, Palette& p, const KnobSet&) { ScreenPalette(p); for (int y = 0; y < c.height(); ++y) c.HLine(0, c.width() - 1, y, uint8_t(32 + y * 16 / c.height())); }
void DrawPicture16(Canvas& c, Palette& p, const KnobSet&) { ScreenPalette(p); for (int y = 0; y < c.height(); ++y) c.HLine(0, c.width() - 1, y, uint8_t(32 + y * 16 / c.height())); }
void DrawPicture17(Canvas& c, Palette& p, const KnobSet&) { ScreenPalette(p); for (int y = 0; y < c.height(); ++y) c.HLine(0, c.width() - 1, y, uint8_t(32 + y * 16 / c.height())); }
void DrawPicture18(Canvas& c, Palette& p, const KnobSet&) { ScreenPalette(p); for (int y = 0; y < c.height(); ++y) c.HLine(0, c.width() - 1, y, uint8_t(32 + y * 16 / c.height())); }
void DrawPicture34(Canvas& c, Palette& p, const KnobSet&) { ScreenPalette(p); for (int y = 0; y < c.height(); ++y) c.HLine(0, c.width() - 1, y, uint8_t(32 + y * 16 / c.height())); }
void DrawPicture35(Canvas& c, Palette& p, const KnobSet&) { ScreenPalette(p); for (int y = 0; y < c.height(); ++y) c.HLine(0, c.width() - 1, y, uint8_t(32 + y * 16 / c.height())); }
void DrawPicture36(Canvas& c, Palette& p, const KnobSet&) { ScreenPalette(p); for (int y = 0; y < c.height(); ++y) c.HLine(0, c.width() - 1, y, uint8_t(32 + y * 16 / c.height())); }
void DrawPicture37(Canvas& c, Palette& p, const KnobSet&) { ScreenPalette(p); for (int y = 0; y < c.height(); ++y) c.HLine(0, c.width() - 1, y, uint8_t(32 + y * 16 / c.height())); }
void DrawPicture38(Canvas& c, Palette& p, const KnobSet&) { ScreenPalette(p); for (int y = 0; y < c.height(); ++y) c.HLine(0, c.width() - 1, y, uint8_t(32 + y * 16 / c.height())); }
void DrawPicture39(Canvas& c, Palette& p, const KnobSet&) { ScreenPalette(p); for (int y = 0; y < c.height(); ++y) c.HLine(0, c.width() - 1, y, uint8_t(32 + y * 16 / c.height())); }
}
