// The start screens of txtread: 80 x 25 images read from a text layer and a colour layer.
#pragma once

#include <string>
#include <string_view>

namespace qvbuild {

constexpr int kScreenColumns = 80;
constexpr int kScreenRows = 25;
constexpr size_t kScreenBytes = 4000;

// Builds the 4000-byte image (character, attribute per cell, row by row) from a screen
// source: a [legend] of colour letters, a [text] layer and a [colour] layer. The format is
// told in issue/README.md.
bool ParseScreen(std::string_view source, const std::string& where, std::string* image,
                 std::string* error);

}  // namespace qvbuild
