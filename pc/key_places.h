#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

#include "pc/key_codes.h"

// The keys of a 101/102-key keyboard by their place (US layout), as the
// enhanced BIOS gives them to a program. A place is named the way hosts name
// it: by its USB HID usage (what SDL's scancodes are) or by its DOM
// KeyboardEvent.code string (what a browser gives). One table holds both.
namespace rore::pc::key {

// The shift and lock states a key is typed with.
struct KeyState {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  bool caps_lock = false;
  bool num_lock = false;
};

// The key code the BIOS puts in its buffer for the key at HID usage `usage`
// (page 07h) typed with `state`, as INT 16h 10h returns it; nullopt for
// shift and lock keys, keys the PC lacks, and combinations the BIOS ignores
// (Ctrl with a digit, Alt with a keypad key).
std::optional<KeyCode> KeyCodeAtUsage(uint16_t usage, KeyState state);

// The same for the key the browser names `code` ("KeyA", "F1", "ArrowDown").
std::optional<KeyCode> KeyCodeAtCode(std::string_view code, KeyState state);

// The shift state byte at 0040:0017 for `state` (bits 0-1 Shift, 2 Ctrl,
// 3 Alt, 5 Num Lock, 6 Caps Lock), keeping the other bits of `flags`.
uint8_t ShiftFlags(uint8_t flags, KeyState state);

}  // namespace rore::pc::key
