// The program's random generator (splitmix64), seeded by Randomize.
#pragma once

#include <cstdint>

namespace plat {

struct Machine;

void SeedRandom(Machine& m, uint64_t seed);
uint32_t NextRandom(Machine& m, uint32_t n);  // uniform in 0 .. n - 1, 0 when n is 0

}  // namespace plat
