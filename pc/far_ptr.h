#pragma once
#include <cstdint>

namespace rore::pc {

// A real-mode segment:offset address. The linear address wraps at 1 MiB, as on
// an 8086 with the A20 line off, so no address can lie outside the PC's memory.
struct FarPtr {
  uint16_t segment = 0;
  uint16_t offset = 0;

  constexpr uint32_t Linear() const {
    return ((uint32_t{segment} << 4) + offset) & 0xFFFFFu;
  }
  // The same segment, offset advanced (wrapping inside the segment as the CPU does).
  constexpr FarPtr operator+(uint16_t bytes) const {
    return FarPtr{segment, static_cast<uint16_t>(offset + bytes)};
  }
  constexpr bool IsNil() const { return segment == 0 && offset == 0; }
  friend constexpr bool operator==(FarPtr, FarPtr) = default;
};

inline constexpr FarPtr kNil{};

}  // namespace rore::pc
