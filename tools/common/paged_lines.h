// The line splitting of a paged text, shared by the builder's lint and qvtool.
#pragma once

#include <string_view>
#include <vector>

namespace qvcommon {

// The lines of a paged text as the pager counts them: each ended by a CR (the LF after it
// stepped over); the bytes after the last CR form a last line only when there are any.
std::vector<std::string_view> SplitAtCr(std::string_view text);

}  // namespace qvcommon
