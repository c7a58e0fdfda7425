#pragma once
#include <SDL_scancode.h>

#include <cstdint>
#include <optional>

#include "pc/key_codes.h"

// The window's keys as a 101-key PC keyboard gives them to the enhanced BIOS.
namespace rore::host {

// The shift and lock states a key is typed with.
struct KeyState {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  bool caps_lock = false;
  bool num_lock = false;
};

// The key code the BIOS puts in its buffer for the key at `scancode` (its
// place on the keyboard, US layout) typed with `state`, as INT 16h 10h
// returns it; nullopt for shift and lock keys, and for combinations the BIOS
// ignores (Ctrl with a digit, Alt with a keypad key).
std::optional<pc::key::KeyCode> PcKeyFor(SDL_Scancode scancode, KeyState state);

// The shift state byte at 0040:0017 for `state` (bits 0-1 Shift, 2 Ctrl,
// 3 Alt, 5 Num Lock, 6 Caps Lock), keeping the other bits of `flags`.
uint8_t ShiftFlags(uint8_t flags, KeyState state);

}  // namespace rore::host
