/*
 * Keeps the heap as two maps keyed by linear address, free_ for gaps and used_ for handed-out
 * blocks. Allocate carves from the lowest-addressed gap large enough, and Release merges a freed
 * block with any gap touching it.
 */
#include "pc/heap.h"

#include <algorithm>
#include <iterator>

namespace rore::pc {
namespace {

// Offset stays below 16, so the segment carries the rest: 12345h becomes 1234:0005.
FarPtr Normalized(uint32_t linear) {
  return FarPtr{static_cast<uint16_t>(linear >> 4), static_cast<uint16_t>(linear & 0xF)};
}

}  // namespace

Heap::Heap(uint32_t base_linear, uint32_t size) : base_(base_linear), size_(size) {
  if (size_ > 0) free_.emplace(base_, size_);
}

std::optional<FarPtr> Heap::Allocate(uint16_t bytes) {
  if (bytes == 0) return std::nullopt;
  for (auto it = free_.begin(); it != free_.end(); ++it) {
    // First fit: 30 bytes from a 100-byte gap at 1000h leaves a 70-byte gap at 101Eh.
    if (it->second < bytes) continue;
    const uint32_t start = it->first;
    const uint32_t rest = it->second - bytes;
    free_.erase(it);
    if (rest > 0) free_.emplace(start + bytes, rest);
    used_.emplace(start, bytes);
    return Normalized(start);
  }
  return std::nullopt;
}

void Heap::Release(FarPtr block, uint16_t bytes) {
  const uint32_t start = block.Linear();
  auto used = used_.find(start);
  // Only an exact start and size match frees anything, so double frees are ignored.
  if (used == used_.end() || used->second != bytes) return;
  used_.erase(used);

  uint32_t begin = start;
  uint32_t length = bytes;
  // Checks the gap just after the block, then the one before it.
  auto next = free_.lower_bound(start);
  if (next != free_.end() && next->first == start + length) {
    length += next->second;
    next = free_.erase(next);
  }
  if (next != free_.begin()) {
    auto prev = std::prev(next);
    if (prev->first + prev->second == begin) {
      begin = prev->first;
      length += prev->second;
      free_.erase(prev);
    }
  }
  free_.emplace(begin, length);
}

uint32_t Heap::MaxAvail() const {
  uint32_t largest = 0;
  for (const auto& [start, length] : free_) largest = std::max(largest, length);
  return largest;
}

uint32_t Heap::MemAvail() const {
  uint32_t total = 0;
  for (const auto& [start, length] : free_) total += length;
  return total;
}

}  // namespace rore::pc
