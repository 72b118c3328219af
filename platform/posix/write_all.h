// Writing a whole buffer to a file descriptor.
#pragma once

#include <cstddef>
#include <string_view>

namespace plat {

// Writes all length bytes to fd: goes on after an interrupted or partial write, and
// waits for room on a descriptor that would block. Stops early, without a word, when
// the other side is gone (a closed pipe, a hung-up terminal): nobody reads what would
// follow. Async-signal-safe.
void WriteAll(int fd, const char* bytes, size_t length);
inline void WriteAll(int fd, std::string_view text) { WriteAll(fd, text.data(), text.size()); }

}  // namespace plat
