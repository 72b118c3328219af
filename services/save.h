// Saving the current article (and, in the graphical reader, help and pictures).
#pragma once

#include <cstdint>
#include <string>

void SaveCurrent();
std::string ZeroPad3(int32_t n);
