// The fresh names of the new files that saving writes (dos::SaveCreate), for the platform
// and its tests; the logic saves through dos.h only.
#pragma once

#include <cstdint>
#include <string>

namespace plat {

// How many fresh names a save tries before it gives up with EEXIST.
constexpr int kSaveNameTries = 100;

// The name of a new file for a save of base, from one draw: "." + base + "." + six letters
// and digits + ".tmp", in the same folder.
std::string FreshSaveName(const std::string& base, uint64_t draw);

// Where the draws come from: the system's random source, or, for a test, a function of its
// own (nullptr brings the system's back).
using SaveDraw = uint64_t (*)();
void SetSaveDraws(SaveDraw draw);

}  // namespace plat
