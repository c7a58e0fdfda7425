#pragma once
#include <cstdint>
#include <map>
#include <optional>

#include "pc/far_ptr.h"

namespace rore::pc {

// The program's heap: a first-fit allocator over a region of the PC's memory.
// Blocks are exact byte counts (released with the size they were allocated
// with, as GetMem/FreeMem do); free neighbours are merged. MaxAvail is the
// largest free block, MemAvail the total.
class Heap {
 public:
  Heap(uint32_t base_linear, uint32_t size);

  std::optional<FarPtr> Allocate(uint16_t bytes);  // nullopt for 0 bytes or no block large enough
  void Release(FarPtr block, uint16_t bytes);      // ignores blocks it did not hand out
  uint32_t MaxAvail() const;
  uint32_t MemAvail() const;

 private:
  uint32_t base_;
  uint32_t size_;
  std::map<uint32_t, uint32_t> free_;   // linear start -> length
  std::map<uint32_t, uint32_t> used_;   // linear start -> length
};

}  // namespace rore::pc
