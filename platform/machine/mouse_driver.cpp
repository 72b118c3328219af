// The mouse driver's functions: reset, show and hide, position and range, the wheel.
#include "platform/machine/mouse_driver.h"

#include <algorithm>
#include <utility>

#include "platform/machine/machine.h"

namespace plat {

uint16_t MouseReset(Machine& m) {
  if (!m.mouse.installed) return 0;
  MouseDriver& d = m.mouse;
  d.visibility = -1;
  d.wheel = 0;
  d.minX = 0;
  d.maxX = 639;
  d.minY = 0;
  if (m.mode == VideoMode::kGraphics) {
    d.maxY = 479;
    d.x = 320;
    d.y = 240;
  } else {
    d.maxY = 199;
    d.x = 320;
    d.y = 96;
  }
  return 0xFFFF;
}

void MouseShow(Machine& m) {
  if (m.mouse.installed && m.mouse.visibility < 0) ++m.mouse.visibility;
}

void MouseHide(Machine& m) {
  if (m.mouse.installed) --m.mouse.visibility;
}

void MouseSetPosition(Machine& m, int x, int y) {
  MouseDriver& d = m.mouse;
  d.x = static_cast<uint16_t>(std::clamp<int>(x, d.minX, d.maxX));
  d.y = static_cast<uint16_t>(std::clamp<int>(y, d.minY, d.maxY));
}

void MouseSetHorizontalRange(Machine& m, uint16_t minimum, uint16_t maximum) {
  if (!m.mouse.installed) return;
  if (minimum > maximum) std::swap(minimum, maximum);
  m.mouse.minX = minimum;
  m.mouse.maxX = maximum;
  MouseSetPosition(m, m.mouse.x, m.mouse.y);
}

void MouseSetVerticalRange(Machine& m, uint16_t minimum, uint16_t maximum) {
  if (!m.mouse.installed) return;
  if (minimum > maximum) std::swap(minimum, maximum);
  m.mouse.minY = minimum;
  m.mouse.maxY = maximum;
  MouseSetPosition(m, m.mouse.x, m.mouse.y);
}
bool MouseVisible(const Machine& m) { return m.mouse.installed && m.mouse.visibility == 0; }

bool MouseButtonsByHand(Machine& m, uint16_t buttons, int64_t nowUs) {
  MouseDriver& d = m.mouse;
  if (!d.installed || d.buttons == buttons) return false;
  d.buttons = buttons;
  d.tapHeld = true;
  d.tapSinceUs = nowUs;
  d.tapKeyQueries = 0;
  d.tapMouseQueries = 0;
  d.tapByWheel = false;
  return true;
}

bool MouseWheelByHand(Machine& m, int notches, int64_t nowUs) {
  MouseDriver& d = m.mouse;
  if (!d.installed || notches == 0) return false;
  const int turned = std::clamp(d.wheel + notches, -kWheelLimit, kWheelLimit);
  if (turned == d.wheel) return false;
  d.wheel = static_cast<int16_t>(turned);
  d.tapHeld = true;
  d.tapSinceUs = nowUs;
  d.tapKeyQueries = 0;
  d.tapMouseQueries = 0;
  d.tapByWheel = true;
  return true;
}

int MouseReadWheel(Machine& m) {
  MouseDriver& d = m.mouse;
  if (!d.installed) return 0;
  const int notches = d.wheel;
  d.wheel = 0;
  // The program has seen the turn: the input behind it may come.
  if (d.tapHeld && d.tapByWheel) d.tapHeld = false;
  return notches;
}

bool MouseTapHeld(const Machine& m) { return m.mouse.tapHeld; }

bool MouseTapHoldAtQuery(Machine& m, bool mouseQuery, int64_t nowUs) {
  MouseDriver& d = m.mouse;
  if (!d.tapHeld) return false;
  if (mouseQuery) {
    ++d.tapMouseQueries;
  } else {
    ++d.tapKeyQueries;
  }
  if (d.tapMouseQueries >= kTapHoldMouseQueries ||
      (nowUs - d.tapSinceUs > kTapHoldUs && d.tapKeyQueries >= kTapHoldKeyQueries)) {
    d.tapHeld = false;
  }
  return true;
}

void MouseEndTapHold(Machine& m) { m.mouse.tapHeld = false; }

}  // namespace plat
