#pragma once
#include <cstdint>
#include <span>

#include "hosts/scripted/scripted_host.h"

namespace rore::fuzz {

// Fuzzer bytes as keys typed on a 101-key keyboard, so that a seed reads as
// what a user typed:
//   08h 09h 0Dh 1Bh   Backspace, Tab, Enter, Esc
//   other 00h-1Fh     Ctrl with a letter (or 2 \ ] 6 -)
//   20h-7Eh           the character, with its US-layout scan code
//   7Fh               Ctrl+Backspace
//   80h-DFh, F3h-FFh  the special keys of KeyTable(): F1-F12, arrows, the
//                     editing keys and their grey twins, Shift+Tab, Alt and
//                     Ctrl combinations
//   E0h c             the character c alone (as typed with Alt and the keypad)
//   F0h n             n x 20 ms pass before the next key
//   F1h lo hi         the key code lo | hi << 8, as it stands
//   F2h n             the next n keys (up to 16) arrive together
void AddKeyScript(host::ScriptedHost& host, std::span<const uint8_t> bytes);

// The key one byte stands for (no prefix bytes).
uint16_t KeyForByte(uint8_t b);

namespace script {
inline constexpr uint8_t kAltKeypad = 0xE0;
inline constexpr uint8_t kPause = 0xF0;
inline constexpr uint8_t kRawKey = 0xF1;
inline constexpr uint8_t kTogether = 0xF2;
// Bytes for the special keys the seeds use.
inline constexpr uint8_t kF1 = 0x80;    // F1..F12 are 80h..8Bh
inline constexpr uint8_t kUp = 0x8C;
inline constexpr uint8_t kDown = 0x8D;
inline constexpr uint8_t kLeft = 0x8E;
inline constexpr uint8_t kRight = 0x8F;
inline constexpr uint8_t kHome = 0x90;
inline constexpr uint8_t kEnd = 0x91;
inline constexpr uint8_t kPgUp = 0x92;
inline constexpr uint8_t kPgDn = 0x93;
inline constexpr uint8_t kIns = 0x94;
inline constexpr uint8_t kDel = 0x95;
}  // namespace script

}  // namespace rore::fuzz
