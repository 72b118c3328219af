// The memory pool (HeapCap): one fixed-size arena from which every buffer is carved.
#pragma once

#include <cstdint>
#include <vector>

namespace plat {

// A fixed pool with first-fit allocation over a byte arena. Sizes are rounded up to the
// pool's granule of 8 bytes, so every block is aligned for any field the caller keeps in
// it; freed blocks coalesce with free neighbours. Reset with a largest block below the
// size pins 8 allocated bytes after every run of largestBlock bytes: the largest free
// block is then at most largestBlock while nearly all of the pool stays free.
class Pool {
 public:
  static constexpr uint32_t kGranule = 8;
  void Reset(uint32_t size, uint32_t largestBlock);
  void* Alloc(uint32_t size);
  void Free(void* block, uint32_t size);
  uint32_t TotalFree() const;
  uint32_t LargestFree() const;

 private:
  struct Span {
    uint32_t offset, size;
  };
  std::vector<uint8_t> arena_;
  std::vector<Span> free_;  // sorted by offset, coalesced
};

}  // namespace plat
