// The memory pool: first fit over one arena, with coalescing and the checks of a give-back.
#include "platform/machine/pool.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>

namespace plat {
namespace {
uint64_t Granules(uint32_t size) {
  const uint64_t n = std::max<uint64_t>(size, Pool::kGranule);
  return (n + Pool::kGranule - 1) / Pool::kGranule * Pool::kGranule;
}
}  // namespace

void Pool::Reset(uint32_t size, uint32_t largestBlock) {
  arena_.assign(size, 0);
  free_.clear();
  if (size == 0) return;
  if (largestBlock == 0 || largestBlock >= size) {
    free_.push_back({0, size});
    return;
  }
  const uint32_t run = largestBlock / kGranule * kGranule;
  if (run == 0) return;  // no block of a whole granule fits under the limit
  for (uint64_t offset = 0; offset < size; offset += uint64_t{run} + kGranule) {
    const uint32_t length = static_cast<uint32_t>(std::min<uint64_t>(run, size - offset));
    free_.push_back({static_cast<uint32_t>(offset), length});
  }
}

void* Pool::Alloc(uint32_t size) {
  const uint64_t need = Granules(size);
  for (size_t i = 0; i < free_.size(); ++i) {
    Span& s = free_[i];
    // Only the span at the pool's end can be shorter than a whole granule count; a
    // request that fits its bytes takes all of it.
    if (s.size < size || (s.size < need && s.offset + s.size != arena_.size())) continue;
    const uint32_t taken = static_cast<uint32_t>(std::min<uint64_t>(need, s.size));
    void* p = arena_.data() + s.offset;
    s.offset += taken;
    s.size -= taken;
    if (s.size == 0) free_.erase(free_.begin() + static_cast<ptrdiff_t>(i));
    return p;
  }
  return nullptr;
}

void Pool::Free(void* block, uint32_t size) {
  if (!block) return;
  const uint8_t* p = static_cast<const uint8_t*>(block);
  const uint8_t* base = arena_.data();
  if (p < base || p >= base + arena_.size() || (p - base) % kGranule != 0) {
    std::fprintf(stderr, "pool: block %p given back is not from the pool\n", block);
    std::abort();
  }
  const uint32_t offset = static_cast<uint32_t>(p - base);
  const uint32_t length =
      static_cast<uint32_t>(std::min<uint64_t>(Granules(size), arena_.size() - offset));
  auto next = std::lower_bound(free_.begin(), free_.end(), offset,
                               [](const Span& s, uint32_t o) { return s.offset < o; });
  const bool overlapsNext = next != free_.end() && next->offset < offset + length;
  const bool overlapsPrev = next != free_.begin() && std::prev(next)->offset + std::prev(next)->size > offset;
  if (overlapsNext || overlapsPrev) {
    std::fprintf(stderr, "pool: block at offset %u (%u bytes) is already free\n", offset, size);
    std::abort();
  }
  next = free_.insert(next, {offset, length});
  if (auto after = std::next(next); after != free_.end() && next->offset + next->size == after->offset) {
    next->size += after->size;
    free_.erase(after);
  }
  if (next != free_.begin()) {
    auto before = std::prev(next);
    if (before->offset + before->size == next->offset) {
      before->size += next->size;
      free_.erase(next);
    }
  }
}

uint32_t Pool::TotalFree() const {
  uint32_t total = 0;
  for (const Span& s : free_) total += s.size;
  return total;
}

uint32_t Pool::LargestFree() const {
  uint32_t largest = 0;
  for (const Span& s : free_) largest = std::max(largest, s.size);
  return largest;
}

}  // namespace plat
