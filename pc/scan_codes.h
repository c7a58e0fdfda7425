#pragma once
#include <array>
#include <cstdint>
#include <iterator>

// The keys of a US 101/102-key keyboard by scan code (the code the BIOS puts
// in the high byte of a key), with the characters they type. The keyboard
// BIOS and the hosts that turn a terminal's characters into keys both read
// this one table.
namespace rore::pc::key {

struct ScanKey {
  uint8_t scan;
  char normal;    // the character typed alone; 0 for none
  char shifted;   // with Shift; 0 for none
  char num_lock;  // keypad keys: with Num Lock on; 0 for other keys
  // Alt with this key gives a code only a 101/102-key keyboard's BIOS has
  // (Esc, Backspace, Enter, punctuation, keypad * - +).
  bool enhanced_alt;
};

// clang-format off
inline constexpr ScanKey kScanKeys[] = {
    {0x00, 0, 0, 0, false},
    {0x01, '\x1b', '\x1b', 0, true},  // Esc
    {0x02, '1', '!', 0, false}, {0x03, '2', '@', 0, false}, {0x04, '3', '#', 0, false},
    {0x05, '4', '$', 0, false}, {0x06, '5', '%', 0, false}, {0x07, '6', '^', 0, false},
    {0x08, '7', '&', 0, false}, {0x09, '8', '*', 0, false}, {0x0A, '9', '(', 0, false},
    {0x0B, '0', ')', 0, false}, {0x0C, '-', '_', 0, false}, {0x0D, '=', '+', 0, false},
    {0x0E, '\b', '\b', 0, true},  // Backspace
    {0x0F, '\t', 0, 0, false},    // Tab
    {0x10, 'q', 'Q', 0, false}, {0x11, 'w', 'W', 0, false}, {0x12, 'e', 'E', 0, false},
    {0x13, 'r', 'R', 0, false}, {0x14, 't', 'T', 0, false}, {0x15, 'y', 'Y', 0, false},
    {0x16, 'u', 'U', 0, false}, {0x17, 'i', 'I', 0, false}, {0x18, 'o', 'O', 0, false},
    {0x19, 'p', 'P', 0, false}, {0x1A, '[', '{', 0, true},  {0x1B, ']', '}', 0, true},
    {0x1C, '\r', '\r', 0, true},  // Enter
    {0x1D, 0, 0, 0, false},       // Ctrl
    {0x1E, 'a', 'A', 0, false}, {0x1F, 's', 'S', 0, false}, {0x20, 'd', 'D', 0, false},
    {0x21, 'f', 'F', 0, false}, {0x22, 'g', 'G', 0, false}, {0x23, 'h', 'H', 0, false},
    {0x24, 'j', 'J', 0, false}, {0x25, 'k', 'K', 0, false}, {0x26, 'l', 'L', 0, false},
    {0x27, ';', ':', 0, true},  {0x28, '\'', '"', 0, true}, {0x29, '`', '~', 0, true},
    {0x2A, 0, 0, 0, false},       // left Shift
    {0x2B, '\\', '|', 0, true},
    {0x2C, 'z', 'Z', 0, false}, {0x2D, 'x', 'X', 0, false}, {0x2E, 'c', 'C', 0, false},
    {0x2F, 'v', 'V', 0, false}, {0x30, 'b', 'B', 0, false}, {0x31, 'n', 'N', 0, false},
    {0x32, 'm', 'M', 0, false}, {0x33, ',', '<', 0, true},  {0x34, '.', '>', 0, true},
    {0x35, '/', '?', 0, true},
    {0x36, 0, 0, 0, false},       // right Shift
    {0x37, '*', '*', 0, true},    // keypad *
    {0x38, 0, 0, 0, false},       // Alt
    {0x39, ' ', ' ', 0, false},   // Space
    {0x3A, 0, 0, 0, false},       // Caps Lock
    {0x3B, 0, 0, 0, false}, {0x3C, 0, 0, 0, false}, {0x3D, 0, 0, 0, false},  // F1-F3
    {0x3E, 0, 0, 0, false}, {0x3F, 0, 0, 0, false}, {0x40, 0, 0, 0, false},  // F4-F6
    {0x41, 0, 0, 0, false}, {0x42, 0, 0, 0, false}, {0x43, 0, 0, 0, false},  // F7-F9
    {0x44, 0, 0, 0, false},       // F10
    {0x45, 0, 0, 0, false},       // Num Lock
    {0x46, 0, 0, 0, false},       // Scroll Lock
    {0x47, 0, 0, '7', false},     // keypad Home
    {0x48, 0, 0, '8', false},     // keypad Up
    {0x49, 0, 0, '9', false},     // keypad PgUp
    {0x4A, '-', '-', 0, true},    // keypad -
    {0x4B, 0, 0, '4', false},     // keypad Left
    {0x4C, 0, 0, '5', false},     // keypad 5
    {0x4D, 0, 0, '6', false},     // keypad Right
    {0x4E, '+', '+', 0, true},    // keypad +
    {0x4F, 0, 0, '1', false},     // keypad End
    {0x50, 0, 0, '2', false},     // keypad Down
    {0x51, 0, 0, '3', false},     // keypad PgDn
    {0x52, 0, 0, '0', false},     // keypad Ins
    {0x53, 0, 0, '.', false},     // keypad Del
    {0x54, 0, 0, 0, false},       // SysRq
    {0x55, 0, 0, 0, false},
    {0x56, '\\', '|', 0, false},  // the 102nd key
    {0x57, 0, 0, 0, false},       // F11
    {0x58, 0, 0, 0, false},       // F12
};
// clang-format on

inline constexpr uint8_t kLastScan = 0x58;  // F12
static_assert(std::size(kScanKeys) == kLastScan + 1, "one entry for each scan code up to F12");

constexpr bool ScanKeysInOrder() {
  for (size_t i = 0; i < std::size(kScanKeys); ++i) {
    if (kScanKeys[i].scan != i) return false;
  }
  return true;
}
static_assert(ScanKeysInOrder(), "kScanKeys[n] is the key with scan code n");

// The key of scan code `scan`, or the empty entry 00h beyond the table.
constexpr const ScanKey& KeyOfScan(uint8_t scan) {
  return scan <= kLastScan ? kScanKeys[scan] : kScanKeys[0];
}

// The scan code of the main-block key that types the printable ASCII
// character `ch` (alone or with Shift), for 20h-7Eh; 0 for other bytes.
constexpr std::array<uint8_t, 128> ScanCodesOfAscii() {
  std::array<uint8_t, 128> scans{};
  for (const ScanKey& k : kScanKeys) {
    for (const char c : {k.normal, k.shifted}) {
      const auto ch = static_cast<uint8_t>(c);
      if (ch >= 0x20 && ch <= 0x7E && scans[ch] == 0) scans[ch] = k.scan;
    }
  }
  return scans;
}
inline constexpr std::array<uint8_t, 128> kScanOfAscii = ScanCodesOfAscii();

}  // namespace rore::pc::key
