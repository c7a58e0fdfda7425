#pragma once
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>

#include "pc/far_ptr.h"

namespace rore::pc {

// The PC's 1 MiB address space. Every access goes through a linear address
// masked to 20 bits, so a block that runs past the top wraps to the bottom
// instead of leaving the array.
class Memory {
 public:
  static constexpr uint32_t kSize = 0x100000;

  Memory();

  uint8_t Peek(FarPtr at) const;
  uint16_t PeekWord(FarPtr at) const;  // little-endian
  uint32_t PeekDword(FarPtr at) const;
  void Poke(FarPtr at, uint8_t value);
  void PokeWord(FarPtr at, uint16_t value);
  void PokeDword(FarPtr at, uint32_t value);

  void Read(FarPtr from, std::span<uint8_t> into) const;
  void Write(FarPtr to, std::span<const uint8_t> bytes);
  // Copies `bytes` bytes ascending, byte by byte semantics (overlap behaves as REP MOVSB).
  void Copy(FarPtr from, FarPtr to, uint32_t bytes);
  void Fill(FarPtr to, uint32_t bytes, uint8_t value);

  // Linear-address access, also masked to 1 MiB.
  uint8_t PeekLinear(uint32_t linear) const { return bytes_[linear & (kSize - 1)]; }
  void PokeLinear(uint32_t linear, uint8_t v) { bytes_[linear & (kSize - 1)] = v; }

 private:
  struct Free {
    void operator()(uint8_t* p) const { std::free(p); }
  };
  // Zeroed by calloc, so the pages no program touches are never made real.
  std::unique_ptr<uint8_t[], Free> bytes_;
};

}  // namespace rore::pc
