// The program's random generator.
#include "platform/machine/random.h"

#include "platform/machine/machine.h"

namespace plat {

namespace {
uint64_t SplitMix(uint64_t& state) {
  uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}
}  // namespace

void SeedRandom(Machine& m, uint64_t seed) { m.randomState = seed; }

uint32_t NextRandom(Machine& m, uint32_t n) {
  if (n == 0) return 0;
  // Values below 2^32 mod n would make the low residues more likely: draw again.
  const uint32_t threshold = static_cast<uint32_t>(-n) % n;
  for (;;) {
    const uint32_t r = static_cast<uint32_t>(SplitMix(m.randomState) >> 32);
    if (r >= threshold) return r % n;
  }
}

}  // namespace plat
