#pragma once
#include <cstdint>

namespace rore::pc {

// CPU registers as handed to and returned from a software interrupt.
struct Registers {
  uint16_t ax = 0, bx = 0, cx = 0, dx = 0;
  uint16_t si = 0, di = 0, ds = 0, es = 0;
  bool carry = false;
  bool zero = false;  // ZF: INT 16h 01h/11h set it when no key waits

  constexpr uint8_t al() const { return ax & 0xFF; }
  constexpr uint8_t ah() const { return ax >> 8; }
  constexpr uint8_t bl() const { return bx & 0xFF; }
  constexpr uint8_t bh() const { return bx >> 8; }
  constexpr uint8_t cl() const { return cx & 0xFF; }
  constexpr uint8_t ch() const { return cx >> 8; }
  constexpr uint8_t dl() const { return dx & 0xFF; }
  constexpr uint8_t dh() const { return dx >> 8; }
  constexpr void set_al(uint8_t v) { ax = (ax & 0xFF00) | v; }
  constexpr void set_ah(uint8_t v) { ax = (ax & 0x00FF) | (v << 8); }
  constexpr void set_bl(uint8_t v) { bx = (bx & 0xFF00) | v; }
  constexpr void set_bh(uint8_t v) { bx = (bx & 0x00FF) | (v << 8); }
  constexpr void set_cl(uint8_t v) { cx = (cx & 0xFF00) | v; }
  constexpr void set_ch(uint8_t v) { cx = (cx & 0x00FF) | (v << 8); }
  constexpr void set_dl(uint8_t v) { dx = (dx & 0xFF00) | v; }
  constexpr void set_dh(uint8_t v) { dx = (dx & 0x00FF) | (v << 8); }
};

}  // namespace rore::pc
