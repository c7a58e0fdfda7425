#include "pc/keyboard.h"

#include "pc/bios_data_area.h"
#include "pc/key_codes.h"
#include "pc/memory.h"
#include "pc/scan_codes.h"

namespace rore::pc {
namespace {

constexpr uint16_t kBufferEnd = bda::kKeyboardBuffer + 32;

// Scan codes above this exist only on a 101/102-key keyboard (F11, F12 and
// the new Ctrl/Alt combinations).
constexpr uint8_t kLastStandardScan = 0x84;
// Scan code the enhanced BIOS gives the keypad Enter and keypad slash keys.
constexpr uint8_t kKeypadPrefixScan = 0xE0;
constexpr uint8_t kGreyPrefix = 0xE0;
// The enhanced BIOS stores the Alt combinations that only a 101/102-key
// keyboard gives (below scan code 85h) with F0h as their character: 10h/11h
// hand them over with 00h, 00h/01h throw them away.
constexpr uint8_t kEnhancedMark = 0xF0;
// The two Shift keys in 0040:0017.
constexpr uint8_t kShiftBits = 0x03;

bool IsEnhancedAlt(uint16_t key) {
  return (key & 0xFF) == 0 && (key >> 8) != 0 && key::KeyOfScan(key >> 8).enhanced_alt;
}

// The keypad character of a grey key's twin when Num Lock (or Shift) makes
// the keypad type (7 for Home, . for Del...); 0 for other keys.
uint8_t KeypadCharacter(uint8_t scan) {
  return static_cast<uint8_t>(key::KeyOfScan(scan).num_lock);
}

// What the standard service makes of a stored key, or nullopt when it drops it.
std::optional<uint16_t> StandardForm(uint16_t key) {
  uint8_t scan = key >> 8;
  uint8_t chr = key & 0xFF;
  if (scan == kKeypadPrefixScan) {
    // Keypad Enter and keypad slash: the scan codes of their main-block twins.
    scan = chr == '/' ? key::kScanOfAscii['/'] : key::ScanCode(key::kEnter);
  } else if (scan > kLastStandardScan || (chr == kEnhancedMark && scan != 0)) {
    return std::nullopt;
  } else if (chr == kGreyPrefix && scan != 0) {
    chr = 0;
  }
  return static_cast<uint16_t>((scan << 8) | chr);
}

// What the enhanced service makes of a stored key.
uint16_t EnhancedForm(uint16_t key) {
  if ((key & 0xFF) == kEnhancedMark && (key >> 8) != 0) return key & 0xFF00;
  return key;
}

}  // namespace

Keyboard::Keyboard(Memory& memory, KeyboardKind kind) : memory_(memory), kind_(kind) {
  memory_.PokeWord(bda::At(bda::kKeyboardBufferStart), bda::kKeyboardBuffer);
  memory_.PokeWord(bda::At(bda::kKeyboardBufferEnd), kBufferEnd);
  memory_.PokeWord(bda::At(bda::kKeyboardHead), bda::kKeyboardBuffer);
  memory_.PokeWord(bda::At(bda::kKeyboardTail), bda::kKeyboardBuffer);
  const bool enhanced = kind_ == KeyboardKind::kEnhanced101;
  // An AT BIOS with an enhanced keyboard starts with Num Lock on.
  memory_.Poke(bda::At(bda::kKeyboardFlags), enhanced ? bda::kNumLockBit : 0);
  memory_.Poke(bda::At(bda::kKeyboardFlags2), 0);
  uint8_t type = memory_.Peek(bda::At(bda::kKeyboardType));
  type = enhanced ? (type | bda::kEnhancedKeyboardBit) : (type & ~bda::kEnhancedKeyboardBit);
  memory_.Poke(bda::At(bda::kKeyboardType), type);
}

bool Keyboard::Press(uint16_t key) {
  if (kind_ == KeyboardKind::kStandard84) {
    // The 84-key keyboard has no grey keys, no keypad prefix, no F11/F12 and
    // none of the new Alt combinations: it gives what its keypad twin would
    // (a digit while Num Lock, or Shift, is on), or nothing at all.
    if (IsEnhancedAlt(key)) return false;
    const bool grey = (key & 0xFF) == kGreyPrefix && (key >> 8) != 0;
    std::optional<uint16_t> own = StandardForm(key);
    if (!own) return false;
    key = *own;
    const uint8_t flags = memory_.Peek(bda::At(bda::kKeyboardFlags));
    const bool digits = ((flags & bda::kNumLockBit) != 0) != ((flags & kShiftBits) != 0);
    if (grey && digits) {
      if (const uint8_t chr = KeypadCharacter(key >> 8)) key = static_cast<uint16_t>((key & 0xFF00) | chr);
    }
  } else if (IsEnhancedAlt(key)) {
    key = static_cast<uint16_t>(key | kEnhancedMark);
  }
  const uint16_t start = memory_.PeekWord(bda::At(bda::kKeyboardBufferStart));
  const uint16_t end = memory_.PeekWord(bda::At(bda::kKeyboardBufferEnd));
  const uint16_t head = memory_.PeekWord(bda::At(bda::kKeyboardHead));
  const uint16_t tail = memory_.PeekWord(bda::At(bda::kKeyboardTail));
  uint16_t next = tail + 2;
  if (next >= end) next = start;
  if (next == head) return false;  // full: the BIOS beeps and drops the key
  memory_.PokeWord(bda::At(tail), key);
  memory_.PokeWord(bda::At(bda::kKeyboardTail), next);
  return true;
}

bool Keyboard::NumLock() const {
  return (memory_.Peek(bda::At(bda::kKeyboardFlags)) & bda::kNumLockBit) != 0;
}

void Keyboard::SetNumLock(bool on) {
  uint8_t flags = memory_.Peek(bda::At(bda::kKeyboardFlags));
  flags = on ? (flags | bda::kNumLockBit) : (flags & ~bda::kNumLockBit);
  memory_.Poke(bda::At(bda::kKeyboardFlags), flags);
}

bool Keyboard::BufferEmpty() const {
  return memory_.PeekWord(bda::At(bda::kKeyboardHead)) ==
         memory_.PeekWord(bda::At(bda::kKeyboardTail));
}

std::optional<uint16_t> Keyboard::Peek() const {
  if (BufferEmpty()) return std::nullopt;
  return memory_.PeekWord(bda::At(memory_.PeekWord(bda::At(bda::kKeyboardHead))));
}

void Keyboard::Remove() {
  if (BufferEmpty()) return;
  const uint16_t start = memory_.PeekWord(bda::At(bda::kKeyboardBufferStart));
  const uint16_t end = memory_.PeekWord(bda::At(bda::kKeyboardBufferEnd));
  uint16_t next = memory_.PeekWord(bda::At(bda::kKeyboardHead)) + 2;
  if (next >= end) next = start;
  memory_.PokeWord(bda::At(bda::kKeyboardHead), next);
}

std::optional<uint16_t> Keyboard::NextStandard() {
  // Bounded, so that a buffer start and end poked out of shape cannot trap us.
  for (int slot = 0; slot < 0x8000; ++slot) {
    std::optional<uint16_t> key = Peek();
    if (!key) break;
    if (std::optional<uint16_t> standard = StandardForm(*key)) return standard;
    Remove();  // a key the standard service cannot report is thrown away
  }
  return std::nullopt;
}

bool Keyboard::HasKey(bool enhanced_service) {
  return enhanced_service ? Peek().has_value() : NextStandard().has_value();
}

std::optional<bios::UnknownCall> Keyboard::Service(Registers& regs) {
  using namespace bios::keyboard;
  // An old BIOS does not know the enhanced calls and leaves AX as it was.
  const bool enhanced = kind_ == KeyboardKind::kEnhanced101;
  switch (regs.ah()) {
    case kRead: ReadService(regs, false); break;
    case kTest: TestService(regs, false); break;
    case kShiftFlags: regs.set_al(memory_.Peek(bda::At(bda::kKeyboardFlags))); break;
    case kEnhancedRead: if (enhanced) ReadService(regs, true); break;
    case kEnhancedTest: if (enhanced) TestService(regs, true); break;
    case kExtendedShift: if (enhanced) ExtendedShiftService(regs); break;
    default: return bios::UnknownCall{bios::kKeyboardInt, regs.ah(), 0};
  }
  return std::nullopt;
}

std::optional<uint16_t> Keyboard::Next(bool enhanced_service) {
  if (!enhanced_service) return NextStandard();
  if (std::optional<uint16_t> key = Peek()) return EnhancedForm(*key);
  return std::nullopt;
}

void Keyboard::ReadService(Registers& regs, bool enhanced_service) {
  if (std::optional<uint16_t> key = Next(enhanced_service)) {
    regs.ax = *key;
    Remove();
  }
}

void Keyboard::TestService(Registers& regs, bool enhanced_service) {
  const std::optional<uint16_t> key = Next(enhanced_service);
  if (key) regs.ax = *key;
  regs.zero = !key;
}

void Keyboard::ExtendedShiftService(Registers& regs) const {
  const uint8_t held = memory_.Peek(bda::At(bda::kKeyboardFlags2));
  const uint8_t right = memory_.Peek(bda::At(bda::kKeyboardType));
  // AH: bit 0 left Ctrl, 1 left Alt, 2 right Ctrl, 3 right Alt, 4 Scroll
  // Lock, 5 Num Lock, 6 Caps Lock held, 7 SysReq held.
  const uint8_t ah = (held & 0x73) | ((held & 0x04) << 5) | (right & 0x0C);
  regs.set_al(memory_.Peek(bda::At(bda::kKeyboardFlags)));
  regs.set_ah(ah);
}

}  // namespace rore::pc
