// The drawing recipes of the sample issue's pictures, one function per picture or family.
#pragma once

#include "tools/builder/pictures/catalog.h"

namespace qvbuild {

// Picture 20 and the button images 1 .. 12 (pictures 22 .. 33), in the screen palette.
void DrawReaderScreen(art::Canvas& c, art::Palette& p, const KnobSet& k);
void DrawButtonImage(int icon, art::Canvas& c, art::Palette& p, const KnobSet& k);
int ButtonImageWidth(int icon);
int ButtonImageHeight(int icon);

// The intro screens, pictures 19 and 21.
void DrawIntroOne(art::Canvas& c, art::Palette& p, const KnobSet& k);
void DrawIntroTwo(art::Canvas& c, art::Palette& p, const KnobSet& k);

// The catalogue's pictures in palettes of their own (1 .. 12).
void DrawPicture1(art::Canvas& c, art::Palette& p, const KnobSet& k);
void DrawPicture2(art::Canvas& c, art::Palette& p, const KnobSet& k);
void DrawPicture3(art::Canvas& c, art::Palette& p, const KnobSet& k);
void DrawPicture4(art::Canvas& c, art::Palette& p, const KnobSet& k);
void DrawPicture5(art::Canvas& c, art::Palette& p, const KnobSet& k);
void DrawPicture6(art::Canvas& c, art::Palette& p, const KnobSet& k);
void DrawPicture7(art::Canvas& c, art::Palette& p, const KnobSet& k);
void DrawPicture8(art::Canvas& c, art::Palette& p, const KnobSet& k);
void DrawPicture9(art::Canvas& c, art::Palette& p, const KnobSet& k);
void DrawPicture10(art::Canvas& c, art::Palette& p, const KnobSet& k);
void DrawPicture11(art::Canvas& c, art::Palette& p, const KnobSet& k);
void DrawPicture12(art::Canvas& c, art::Palette& p, const KnobSet& k);

// Pictures in the screen palette: catalogue pictures 13 .. 18, article pictures 34 .. 39.
void DrawPicture13(art::Canvas& c, art::Palette& p, const KnobSet& k);
void DrawPicture14(art::Canvas& c, art::Palette& p, const KnobSet& k);
void DrawPicture15(art::Canvas& c, art::Palette& p, const KnobSet& k);
void DrawPicture16(art::Canvas& c, art::Palette& p, const KnobSet& k);
void DrawPicture17(art::Canvas& c, art::Palette& p, const KnobSet& k);
void DrawPicture18(art::Canvas& c, art::Palette& p, const KnobSet& k);
void DrawPicture34(art::Canvas& c, art::Palette& p, const KnobSet& k);
void DrawPicture35(art::Canvas& c, art::Palette& p, const KnobSet& k);
void DrawPicture36(art::Canvas& c, art::Palette& p, const KnobSet& k);
void DrawPicture37(art::Canvas& c, art::Palette& p, const KnobSet& k);
void DrawPicture38(art::Canvas& c, art::Palette& p, const KnobSet& k);
void DrawPicture39(art::Canvas& c, art::Palette& p, const KnobSet& k);

}  // namespace qvbuild
