/*
 * Memory holds the 1 MiB address space in one zeroed heap block and builds every access from
 * PeekLinear and PokeLinear, which mask each byte's address to 20 bits. Multi-byte values are
 * little-endian and assembled byte by byte, so a word at FFFFFh takes its high byte from 00000h.
 * Copy and Fill clamp their counts to the address space; Read and Write wrap for any span length.
 */
#include "pc/memory.h"

#include <algorithm>
#include <new>

namespace rore::pc {

Memory::Memory() : bytes_(static_cast<uint8_t*>(std::calloc(kSize, 1))) {
  // calloc returns null when it cannot allocate; the error becomes the usual bad_alloc, and the
  // Free deleter pairs std::free with the calloc.
  if (!bytes_) throw std::bad_alloc();
}

uint8_t Memory::Peek(FarPtr at) const { return PeekLinear(at.Linear()); }

uint16_t Memory::PeekWord(FarPtr at) const {
  const uint32_t a = at.Linear();
  // Bytes 34h at a and 12h at a + 1 read back as word 1234h.
  return static_cast<uint16_t>(PeekLinear(a) | (PeekLinear(a + 1) << 8));
}

uint32_t Memory::PeekDword(FarPtr at) const {
  const uint32_t a = at.Linear();
  uint32_t v = 0;
  for (uint32_t i = 0; i < 4; ++i) v |= uint32_t{PeekLinear(a + i)} << (8 * i);
  return v;
}

void Memory::Poke(FarPtr at, uint8_t value) { PokeLinear(at.Linear(), value); }

void Memory::PokeWord(FarPtr at, uint16_t value) {
  const uint32_t a = at.Linear();
  PokeLinear(a, value & 0xFF);
  PokeLinear(a + 1, value >> 8);
}

void Memory::PokeDword(FarPtr at, uint32_t value) {
  const uint32_t a = at.Linear();
  for (uint32_t i = 0; i < 4; ++i) PokeLinear(a + i, (value >> (8 * i)) & 0xFF);
}

void Memory::Read(FarPtr from, std::span<uint8_t> into) const {
  const uint32_t a = from.Linear();
  for (size_t i = 0; i < into.size(); ++i) into[i] = PeekLinear(a + static_cast<uint32_t>(i));
}

void Memory::Write(FarPtr to, std::span<const uint8_t> bytes) {
  const uint32_t a = to.Linear();
  for (size_t i = 0; i < bytes.size(); ++i) PokeLinear(a + static_cast<uint32_t>(i), bytes[i]);
}

void Memory::Copy(FarPtr from, FarPtr to, uint32_t bytes) {
  // More than the whole address space only repeats the same stores.
  bytes = std::min(bytes, kSize);
  const uint32_t src = from.Linear();
  const uint32_t dst = to.Linear();
  for (uint32_t i = 0; i < bytes; ++i) PokeLinear(dst + i, PeekLinear(src + i));
}

void Memory::Fill(FarPtr to, uint32_t bytes, uint8_t value) {
  // As in Copy, counts above kSize are clamped because writing past the whole space only repeats
  // the same bytes.
  bytes = std::min(bytes, kSize);
  const uint32_t a = to.Linear();
  for (uint32_t i = 0; i < bytes; ++i) PokeLinear(a + i, value);
}

}  // namespace rore::pc
