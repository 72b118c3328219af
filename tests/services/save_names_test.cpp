// The three-digit names of saved articles.
#include <gtest/gtest.h>

#include "services/save.h"

namespace {

TEST(ZeroPad3, PadsByTheLowSixteenBits) {
  const struct {
    int32_t n;
    const char* text;
  } cases[] = {
      {1, "001"},
      {7, "007"},
      {9, "009"},
      {10, "010"},
      {45, "045"},
      {99, "099"},
      {100, "100"},
      {208, "208"},
      {0, "0"},
      {-3, "-3"},
      {-99, "-99"},
      {65537, "0065537"},
      {65546, "065546"},
      {65636, "65636"},
      {-65535, "00-65535"},
      {2147483647, "2147483647"},
      {-2147483647 - 1, "-2147483648"},
  };
  for (const auto& c : cases) EXPECT_EQ(ZeroPad3(c.n), c.text) << c.n;
}

}  // namespace
