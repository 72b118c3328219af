// The pointer's movement since the last look, with keys counted as movements.
#include "core/pointer_motion.h"

#include "core/reader_state.h"
#include "input/mouse.h"
#include "reader_config.h"

namespace {

// Where PointerMoved saw the pointer last.
uint16_t rememberedX = 0;
uint16_t rememberedY = 0;

}  // namespace

uint8_t PointerMoved() {
  uint16_t x, y;
  if constexpr (cfg::kGraphical) {
    x = PointerX();
    y = PointerY();
  } else {
    x = PointerColumn();
    y = PointerRow();
  }
  // A key read by the latest poll counts as a movement, so that the callers look at
  // the pointer again after keyboard navigation.
  if (Reader.lastKey == 0 && x == rememberedX && y == rememberedY) return 0;
  rememberedX = x;
  rememberedY = y;
  return 1;
}
