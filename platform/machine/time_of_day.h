// The DOS clock's time of day.
#pragma once

#include <cstdint>

#include "platform/dos.h"

namespace plat {

// The DOS time of day for a count of milliseconds since midnight.
dos::TimeOfDay TimeFromMilliseconds(uint32_t msOfDay);

}  // namespace plat
