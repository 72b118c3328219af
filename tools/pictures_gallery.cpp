// placeholder
#include "tools/pictures_recipes.h"
namespace qvbuild {
using namespace art;
void DrawPicture1(Canvas& c, Palette& p, const KnobSet&) { ScreenPalette(p); for (int y = 0; y < c.height(); ++y) c.HLine(0, c.width() - 1, y, uint8_t(32 + y * 16 / c.height())); }
void DrawPicture2(Canvas& c, Palette& p, const KnobSet&) { ScreenPalette(p); for (int y = 0; y < c.height(); ++y) c.HLine(0, c.width() - 1, y, uint8_t(32 + y * 16 / c.height())); }
void DrawPicture3(Canvas& c, Palette& p, const KnobSet&) { ScreenPalette(p); for (int y = 0; y < c.height(); ++y) c.HLine(0, c.width() - 1, y, uint8_t(32 + y * 16 / c.height())); }
void DrawPicture4(Canvas& c, Palette& p, const KnobSet&) { ScreenPalette(p); for (int y = 0; y < c.height(); ++y) c.HLine(0, c.width() - 1, y, uint8_t(32 + y * 16 / c.height())); }
void DrawPicture5(Canvas& c, Palette& p, const KnobSet&) { ScreenPalette(p); for (int y = 0; y < c.height(); ++y) c.HLine(0, c.width() - 1, y, uint8_t(32 + y * 16 / c.height())); }
void DrawPicture6(Canvas& c, Palette& p, const KnobSet&) { ScreenPalette(p); for (int y = 0; y < c.height(); ++y) c.HLine(0, c.width() - 1, y, uint8_t(32 + y * 16 / c.height())); }
void DrawPicture7(Canvas& c, Palette& p, const KnobSet&) { ScreenPalette(p); for (int y = 0; y < c.height(); ++y) c.HLine(0, c.width() - 1, y, uint8_t(32 + y * 16 / c.height())); }
void DrawPicture8(Canvas& c, Palette& p, const KnobSet&) { ScreenPalette(p); for (int y = 0; y < c.height(); ++y) c.HLine(0, c.width() - 1, y, uint8_t(32 + y * 16 / c.height())); }
void DrawPicture9(Canvas& c, Palette& p, const KnobSet&) { ScreenPalette(p); for (int y = 0; y < c.height(); ++y) c.HLine(0, c.width() - 1, y, uint8_t(32 + y * 16 / c.height())); }
void DrawPicture10(Canvas& c, Palette& p, const KnobSet&) { ScreenPalette(p); for (int y = 0; y < c.height(); ++y) c.HLine(0, c.width() - 1, y, uint8_t(32 + y * 16 / c.height())); }
void DrawPicture11(Canvas& c, Palette& p, const KnobSet&) { ScreenPalette(p); for (int y = 0; y < c.height(); ++y) c.HLine(0, c.width() - 1, y, uint8_t(32 + y * 16 / c.height())); }
void DrawPicture12(Canvas& c, Palette& p, const KnobSet&) { ScreenPalette(p); for (int y = 0; y < c.height(); ++y) c.HLine(0, c.width() - 1, y, uint8_t(32 + y * 16 / c.height())); }
}
