// Whether the pointer moved since the reader last looked, as the main menu's hover test
// asks it: a key read since counts as a movement.
#pragma once

#include <cstdint>

// 1 when the pointer moved since the last call, or a key was read since.
uint8_t PointerMoved();
