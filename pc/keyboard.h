#pragma once
#include <cstdint>
#include <optional>

#include "pc/bios_services.h"
#include "pc/profile.h"
#include "pc/registers.h"

namespace rore::pc {

class Memory;

// The keyboard and the BIOS keyboard service INT 16h. Keys live in the ring
// buffer of the BIOS data area (0040:001A head, 001C tail, 001E..003D slots;
// full when tail + 2 = head), exactly as the BIOS keeps it.
class Keyboard {
 public:
  Keyboard(Memory& memory, KeyboardKind kind);

  // A key typed on the keyboard, given as the enhanced service would return it
  // (grey keys with E0h in the low byte). It is stored as the BIOS stores it:
  // the Alt combinations only a 101/102-key keyboard has (Alt with Esc,
  // Backspace, Enter, punctuation or the keypad's * - +) carry F0h in the
  // buffer. An 84-key keyboard stores what it would give for that key (grey
  // keys as their keypad twins, digits while Num Lock is on; keys it does not
  // have are ignored). Returns false when the buffer is full or the key does
  // not exist on this keyboard.
  bool Press(uint16_t key);

  bool NumLock() const;
  void SetNumLock(bool on);
  bool BufferEmpty() const;

  // INT 16h: 00h/01h standard read and test (E0h becomes 00h; keys only a
  // 101-key keyboard has are dropped), 02h shift flags, 10h/11h enhanced read
  // and test (keys as typed: grey keys with E0h), 12h extended shift status
  // (enhanced only).
  // Reads on an empty buffer do not wait: the machine waits before calling.
  // Returns the call when it is none of these.
  std::optional<bios::UnknownCall> Service(Registers& regs);

  // True when a key waits that the service (enhanced 10h/11h, or standard
  // 00h/01h) would hand over; for the standard service, keys it would drop
  // are removed from the buffer on the way, as the BIOS does.
  bool HasKey(bool enhanced_service);

 private:
  std::optional<uint16_t> Peek() const;
  void Remove();
  std::optional<uint16_t> NextStandard();
  // The key the standard or the enhanced service would hand over next.
  std::optional<uint16_t> Next(bool enhanced_service);
  void ReadService(Registers& regs, bool enhanced_service);
  void TestService(Registers& regs, bool enhanced_service);
  void ExtendedShiftService(Registers& regs) const;

  Memory& memory_;
  KeyboardKind kind_;
};

}  // namespace rore::pc
