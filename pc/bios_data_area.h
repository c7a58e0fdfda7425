#pragma once
#include <cstdint>

#include "pc/far_ptr.h"

// The BIOS data area at 0040:0000. It is the single source of truth for the
// state the BIOS keeps: services read and write these bytes, and keep no
// private copies of them.
namespace rore::pc::bda {

inline constexpr uint16_t kSegment = 0x0040;

inline constexpr uint16_t kKeyboardFlags = 0x17;   // byte: shift and lock states (bit 5 Num Lock)
inline constexpr uint16_t kKeyboardFlags2 = 0x18;  // byte: keys held down
inline constexpr uint16_t kKeyboardHead = 0x1A;    // word: offset of the next key to read
inline constexpr uint16_t kKeyboardTail = 0x1C;    // word: offset of the next free slot
inline constexpr uint16_t kKeyboardBuffer = 0x1E;  // 16 words: the ring buffer
inline constexpr uint16_t kEquipment = 0x10;       // word: INT 11h; bits 4-5 initial video mode
inline constexpr uint16_t kVideoMode = 0x49;       // byte: current video mode
inline constexpr uint16_t kColumns = 0x4A;         // word: text columns
inline constexpr uint16_t kPageSize = 0x4C;        // word: bytes of one video page
inline constexpr uint16_t kPageStart = 0x4E;       // word: offset of the active page in video memory
inline constexpr uint16_t kCursorPosition = 0x50;  // 8 words: page n cursor, low byte column, high byte row (0-based)
inline constexpr uint16_t kCursorShape = 0x60;     // word: start line high byte, end line low byte
inline constexpr uint16_t kActivePage = 0x62;      // byte
inline constexpr uint16_t kCrtcPort = 0x63;        // word: 3D4h colour, 3B4h mono
inline constexpr uint16_t kModeControl = 0x65;     // byte: last value written to the mode-control port
inline constexpr uint16_t kPalette = 0x66;         // byte: CGA colour select (border)
inline constexpr uint16_t kTimerTicks = 0x6C;      // dword: ticks since midnight
inline constexpr uint16_t kTimerMidnight = 0x70;   // byte: set when the tick count passed midnight
inline constexpr uint16_t kKeyboardBufferStart = 0x80;  // word: offset of the ring buffer's start
inline constexpr uint16_t kKeyboardBufferEnd = 0x82;    // word: offset just past its end
inline constexpr uint16_t kRowsMinusOne = 0x84;    // byte: text rows - 1 (EGA and later)
inline constexpr uint16_t kCharHeight = 0x85;      // word: scan lines per character (EGA and later)
inline constexpr uint16_t kEgaInfo = 0x87;         // byte: bit 1 monochrome display, bit 3 set when the EGA is not the active display
inline constexpr uint16_t kEgaSwitches = 0x88;     // byte: EGA switch settings (bits 0-3)
inline constexpr uint16_t kVideoFlags = 0x89;      // byte: VGA/MCGA flags (active, grey, mono, scan lines)
inline constexpr uint16_t kKeyboardType = 0x96;    // byte: bit 4 set with a 101/102-key keyboard

inline constexpr uint8_t kNumLockBit = 0x20;
inline constexpr uint8_t kEnhancedKeyboardBit = 0x10;
inline constexpr uint8_t kEgaInactiveBit = 0x08;

inline constexpr FarPtr At(uint16_t offset) { return FarPtr{kSegment, offset}; }

// Ticks in one day: the count at which the timer passes midnight.
inline constexpr uint32_t kTicksPerDay = 0x1800B0;

}  // namespace rore::pc::bda
