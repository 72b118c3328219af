// Decimal text helpers shared by every part of the reader.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The decimal text of n with "0" in front when n is below 10 (negatives included).
std::string ZeroPad2(int32_t n);

// Leading blanks skipped; the rest read as an optionally signed 32-bit decimal number,
// or 0 when it is anything else (empty, a trailing blank, another character, overflow).
int32_t TextToNumber(std::string_view s);
