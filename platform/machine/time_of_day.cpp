// The DOS clock's time of day from milliseconds since midnight.
#include "platform/machine/time_of_day.h"

namespace plat {

dos::TimeOfDay TimeFromMilliseconds(uint32_t ms) {
  ms %= 86400000u;
  return {static_cast<uint8_t>(ms / 3600000u), static_cast<uint8_t>(ms / 60000u % 60u),
          static_cast<uint8_t>(ms / 1000u % 60u), static_cast<uint8_t>(ms % 1000u / 10u)};
}

}  // namespace plat
