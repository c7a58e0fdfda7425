#pragma once
#include <cstdint>

// Key codes as the enhanced BIOS keyboard service (INT 16h, 10h) returns them:
// high byte the scan code, low byte the character (00h for extended keys, E0h
// for the grey keys of a 101/102-key keyboard).
namespace rore::pc::key {

using KeyCode = uint16_t;

inline constexpr KeyCode kEnter = 0x1C0D;
inline constexpr KeyCode kKeypadEnter = 0xE00D;
inline constexpr KeyCode kEsc = 0x011B;
inline constexpr KeyCode kTab = 0x0F09;
inline constexpr KeyCode kShiftTab = 0x0F00;
inline constexpr KeyCode kBackspace = 0x0E08;
inline constexpr KeyCode kSpace = 0x3920;

inline constexpr KeyCode kF1 = 0x3B00, kF2 = 0x3C00, kF3 = 0x3D00, kF4 = 0x3E00, kF5 = 0x3F00,
                         kF6 = 0x4000, kF7 = 0x4100, kF8 = 0x4200, kF9 = 0x4300, kF10 = 0x4400,
                         kF11 = 0x8500, kF12 = 0x8600;

// Keypad keys with Num Lock off (and the grey keys as the standard service reports them).
inline constexpr KeyCode kHome = 0x4700, kUp = 0x4800, kPgUp = 0x4900, kLeft = 0x4B00,
                         kRight = 0x4D00, kEnd = 0x4F00, kDown = 0x5000, kPgDn = 0x5100,
                         kIns = 0x5200, kDel = 0x5300;

// The grey keys of a 101/102-key keyboard through the enhanced service.
inline constexpr KeyCode kGreyHome = 0x47E0, kGreyUp = 0x48E0, kGreyPgUp = 0x49E0,
                         kGreyLeft = 0x4BE0, kGreyRight = 0x4DE0, kGreyEnd = 0x4FE0,
                         kGreyDown = 0x50E0, kGreyPgDn = 0x51E0, kGreyIns = 0x52E0,
                         kGreyDel = 0x53E0;

// Keypad digits with Num Lock on.
inline constexpr KeyCode kPad1 = 0x4F31, kPad2 = 0x5032, kPad8 = 0x4838;

inline constexpr uint8_t ScanCode(KeyCode k) { return k >> 8; }
inline constexpr uint8_t CharCode(KeyCode k) { return k & 0xFF; }

}  // namespace rore::pc::key
