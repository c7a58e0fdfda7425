/*
 * Turns fuzzer bytes into keystrokes for a scripted host. KeyForByte maps a single byte: control
 * bytes to Ctrl keys, printable ASCII through the host's own character mapping, and bytes from 80h
 * up into a table built on first use. AddKeyScript walks one read position, consumes the prefix
 * bytes for pauses, raw codes, keypad characters and groups, and types each key or group in script
 * order.
 */
#include "fuzz/key_script.h"

#include <array>
#include <vector>

#include "pc/key_codes.h"

namespace rore::fuzz {
namespace {

namespace k = pc::key;

// Scan code of a letter key, 'a' to 'z'.
uint8_t LetterScan(char letter) { return k::ScanCode(host::ScriptedHost::KeyForChar(letter)); }

uint16_t Alt(char letter) { return static_cast<uint16_t>(LetterScan(letter) << 8); }

constexpr uint16_t kAltDigits[10] = {0x8100, 0x7800, 0x7900, 0x7A00, 0x7B00,
                                     0x7C00, 0x7D00, 0x7E00, 0x7F00, 0x8000};

const std::vector<uint16_t>& KeyTable() {
  // Built once, on the first call; its order decides which byte gives which key, and the constants
  // kF1 to kDel in key_script.h index into it.
  static const std::vector<uint16_t> table = [] {
    std::vector<uint16_t> t = {
        k::kF1, k::kF2, k::kF3, k::kF4, k::kF5, k::kF6, k::kF7, k::kF8, k::kF9, k::kF10,
        k::kF11, k::kF12,
        k::kUp, k::kDown, k::kLeft, k::kRight, k::kHome, k::kEnd, k::kPgUp, k::kPgDn,
        k::kIns, k::kDel,
        k::kGreyUp, k::kGreyDown, k::kGreyLeft, k::kGreyRight, k::kGreyHome, k::kGreyEnd,
        k::kGreyPgUp, k::kGreyPgDn, k::kGreyIns, k::kGreyDel,
        k::kShiftTab, k::kKeypadEnter, k::kPad1, k::kPad2, k::kPad8,
        0x5400, 0x5E00, 0x6800, 0x5D00, 0x6700, 0x7100,  // Shift/Ctrl/Alt+F1, Shift/Ctrl/Alt+F10
        0x7300, 0x7400, 0x7700, 0x7500, 0x8400, 0x7600,  // Ctrl+Left/Right/Home/End/PgUp/PgDn
        0x8D00, 0x9100, 0x9200, 0x9300,                  // Ctrl+Up/Down/Ins/Del
        0x1C0A, 0x1C00, 0x0100, 0x0E00, 0xA500,          // Ctrl+Enter, Alt+Enter/Esc/Bksp/Tab
        0x372A, 0x4A2D, 0x4E2B, 0x352F, 0xE02F,          // keypad * - + /, grey /
        0x4C35, 0x4C00, 0x8F00,                          // keypad 5, 5 without Num Lock, Ctrl+5
    };
    // Letters take indices 66 to 91 (bytes C2h to DBh) and digits 92 to 101, so there are 102
    // entries.
    for (char c = 'a'; c <= 'z'; ++c) t.push_back(Alt(c));
    for (uint16_t key : kAltDigits) t.push_back(key);
    return t;
  }();
  return table;
}

}  // namespace

uint16_t KeyForByte(uint8_t b) {
  switch (b) {
    case 0x08:
    case 0x09:
    case 0x0D:
    case 0x1B:
      return host::ScriptedHost::KeyForChar(static_cast<char>(b));
    case 0x00: return 0x0300;  // Ctrl+2
    case 0x1C: return 0x2B1C;  // Ctrl+backslash
    case 0x1D: return 0x1B1D;  // Ctrl+]
    case 0x1E: return 0x071E;  // Ctrl+6
    case 0x1F: return 0x0C1F;  // Ctrl+-
    case 0x7F: return 0x0E7F;  // Ctrl+Backspace
    default: break;
  }
  // Other control bytes are Ctrl+letter with the control code kept in the low byte: 03h gives the
  // scan code of 'c' above 03h.
  if (b < 0x20) return static_cast<uint16_t>(LetterScan(static_cast<char>('a' + b - 1)) << 8 | b);
  if (b < 0x7F) return host::ScriptedHost::KeyForChar(static_cast<char>(b));
  const auto& table = KeyTable();
  // Indices wrap: F3h is index 115, and 115 % 102 = 13, which is kDown.
  return table[(b - 0x80u) % table.size()];
}

void AddKeyScript(host::ScriptedHost& host, std::span<const uint8_t> bytes) {
  size_t i = 0;
  // Past the end this reads 0, so a final F0h pauses 0 ms and an F1h followed only by lo gives lo
  // alone.
  auto next = [&]() -> uint8_t { return i < bytes.size() ? bytes[i++] : 0; };
  // One key at the read position, prefixes included; false at the end.
  auto read_key = [&](uint16_t& key) {
    while (i < bytes.size()) {
      const uint8_t b = next();
      switch (b) {
        case script::kAltKeypad:
          key = next();
          return true;
        case script::kPause:
          host.Pause(uint32_t{next()} * 20);
          continue;
        case script::kRawKey: {
          const uint8_t lo = next();
          key = static_cast<uint16_t>(lo | next() << 8);
          return true;
        }
        case script::kTogether:
          continue;  // not inside a group: ignored
        default:
          key = KeyForByte(b);
          return true;
      }
    }
    return false;
  };
  while (i < bytes.size()) {
    if (bytes[i] == script::kTogether) {
      ++i;
      // A group holds at most 16 keys, and a count of 0 types nothing. Pauses met while the group
      // fills reach the host before the group does.
      const size_t n = std::min<size_t>(next(), 16);
      std::vector<uint16_t> keys;
      uint16_t key = 0;
      while (keys.size() < n && read_key(key)) keys.push_back(key);
      if (!keys.empty()) host.TypeTogether(std::move(keys));
      continue;
    }
    uint16_t key = 0;
    if (read_key(key)) host.Type(key);
  }
}

}  // namespace rore::fuzz
