// The table of the sample issue's pictures: number, size and recipe of each of the 39.
#include <vector>

#include "tools/builder/pictures/recipes.h"

namespace qvbuild {

namespace {

// A DrawFunction is a plain function pointer with no room for an icon number, so the number is
// built into a separate function for each icon.
template <int Icon>
void ButtonImage(art::Canvas& c, art::Palette& p, const KnobSet& k) {
  DrawButtonImage(Icon, c, p, k);
}

// Indexed by icon - 1, so the functions must stay in icon order.
const DrawFunction kIconDraws[12] = {ButtonImage<1>, ButtonImage<2>,  ButtonImage<3>,  ButtonImage<4>,
                                     ButtonImage<5>, ButtonImage<6>,  ButtonImage<7>,  ButtonImage<8>,
                                     ButtonImage<9>, ButtonImage<10>, ButtonImage<11>, ButtonImage<12>};

// Builds the rows in picture order, though lookups go by the number field and not by position.
// Each size must need as many data pieces as the picture's directory row has, or FitPicture
// refuses the picture.
std::vector<PictureRecipe> MakeRecipes() {
  // Catalogue pictures 1 .. 12 come in palettes of their own and sizes from 256 x 128 up; 13 .. 18
  // and the article pictures 34 .. 39 use the reader's screen palette, since an article draws
  // them on that screen.
  std::vector<PictureRecipe> r = {
      {1, 512, 384, DrawPicture1, "night lake under the mountains, moonlit"},
      {2, 480, 400, DrawPicture2, "a seven-colour sunset poster: striped sun, mountains, grid"},
      {3, 560, 368, DrawPicture3, "a city skyline at dusk in seven colours"},
      {4, 320, 200, DrawPicture4, "the classic plasma, shown centred"},
      {5, 400, 320, DrawPicture5, "the Mandelbrot set"},
      {6, 288, 224, DrawPicture6, "marbled paper in fiery colours"},
      {7, 304, 208, DrawPicture7, "an alien shore under a ringed giant"},
      {8, 384, 336, DrawPicture8, "Earth rising over the Moon"},
      {9, 352, 256, DrawPicture9, "northern lights over snowy peaks"},
      {10, 256, 240, DrawPicture10, "chrome spheres over a chequered floor"},
      {11, 320, 192, DrawPicture11, "the tunnel, a demo effect"},
      {12, 272, 224, DrawPicture12, "storm clouds over a calm sea"},
      {13, 256, 128, DrawPicture13, "sunrise over Lake Balaton"},
      {14, 224, 144, DrawPicture14, "the magic cube"},
      {15, 208, 144, DrawPicture15, "a hot-air balloon"},
      {16, 192, 160, DrawPicture16, "a chessboard and its knight"},
      {17, 320, 224, DrawPicture17, "a home computer with its monitor"},
      {18, 384, 224, DrawPicture18, "the Danube by night"},
      {19, 640, 480, DrawIntroOne, "intro screen one: the title"},
      {20, 640, 480, DrawReaderScreen, "the reader's screen"},
      {21, 640, 480, DrawIntroTwo, "intro screen two: the makers"},
  };
  // Icons 1 .. 12 become pictures 22 .. 33, filling the gap between the two hand-written groups.
  // Their sizes are asked from the button code, so they are not repeated here.
  for (int icon = 1; icon <= 12; ++icon)
    r.push_back({uint8_t(21 + icon), uint16_t(ButtonImageWidth(icon)), uint16_t(ButtonImageHeight(icon)),
                 kIconDraws[icon - 1], "a button image"});
  r.push_back({34, 256, 128, DrawPicture34, "a floppy disk"});
  r.push_back({35, 240, 128, DrawPicture35, "a joystick"});
  r.push_back({36, 160, 96, DrawPicture36, "a music note over a speaker"});
  r.push_back({37, 192, 112, DrawPicture37, "a rocket"});
  r.push_back({38, 224, 128, DrawPicture38, "the globe"});
  r.push_back({39, 176, 112, DrawPicture39, "a computer mouse"});
  return r;
}

}  // namespace

// The table is built on the first call, and the language makes that safe when several threads
// arrive together. It is never changed afterwards, so the returned pointers stay valid and the
// drawing jobs can share them. A number without a row, such as 0 or 40, gives nullptr.
const PictureRecipe* FindRecipe(uint8_t k) {
  static const std::vector<PictureRecipe> recipes = MakeRecipes();
  for (const PictureRecipe& r : recipes)
    if (r.number == k) return &r;
  return nullptr;
}

}  // namespace qvbuild
