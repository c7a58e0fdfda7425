/*
 * Turns a window key, found by its SDL scancode, into the 16-bit code an enhanced BIOS stores for
 * it: the scan code in the high byte and the character (or 0, or E0h for grey keys) in the low
 * byte. PcKeyFor searches two constant tables, the letters built by Letter and every other key
 * written out, and then picks one of the entry's four codes from the KeyState. A zero code in the
 * table means the BIOS stores nothing, so it comes back as nullopt. ShiftFlags uses the same
 * KeyState to rebuild the shift state byte, and no state is kept between calls.
 */
#include "hosts/window/window_keys.h"

#include <array>

#include "pc/bios_data_area.h"

namespace rore::host {
namespace {

using pc::key::KeyCode;

// One key's codes: plain, with Shift, with Ctrl and with Alt (0: none). For
// the keypad, `shift` is what it types with Num Lock on.
struct KeyCodes {
  SDL_Scancode scancode;
  KeyCode plain, shift, ctrl, alt;
  bool letter = false;  // Caps Lock swaps plain and shift
  bool keypad = false;  // Num Lock (or Shift) selects the `shift` codes
};

// `lower` must be a lowercase ASCII letter. For 'a' with scan 1Eh, this gives plain 1E61h, shift
// 1E41h, Ctrl 1E01h (the letter's place in the alphabet, 1) and Alt 1E00h, with no character at
// all.
constexpr KeyCodes Letter(SDL_Scancode sc, uint8_t scan, char lower) {
  const auto upper = static_cast<uint8_t>(lower - 'a' + 'A');
  const auto control = static_cast<uint8_t>(lower - 'a' + 1);
  return {sc, static_cast<KeyCode>(scan << 8 | static_cast<uint8_t>(lower)), static_cast<KeyCode>(scan << 8 | upper),
          static_cast<KeyCode>(scan << 8 | control), static_cast<KeyCode>(scan << 8), true, false};
}

// Listed in the keyboard's row order. Find scans this table before kKeys and takes the first entry
// that matches.
constexpr std::array<KeyCodes, 26> kLetters{{
    Letter(SDL_SCANCODE_Q, 0x10, 'q'), Letter(SDL_SCANCODE_W, 0x11, 'w'), Letter(SDL_SCANCODE_E, 0x12, 'e'),
    Letter(SDL_SCANCODE_R, 0x13, 'r'), Letter(SDL_SCANCODE_T, 0x14, 't'), Letter(SDL_SCANCODE_Y, 0x15, 'y'),
    Letter(SDL_SCANCODE_U, 0x16, 'u'), Letter(SDL_SCANCODE_I, 0x17, 'i'), Letter(SDL_SCANCODE_O, 0x18, 'o'),
    Letter(SDL_SCANCODE_P, 0x19, 'p'), Letter(SDL_SCANCODE_A, 0x1E, 'a'), Letter(SDL_SCANCODE_S, 0x1F, 's'),
    Letter(SDL_SCANCODE_D, 0x20, 'd'), Letter(SDL_SCANCODE_F, 0x21, 'f'), Letter(SDL_SCANCODE_G, 0x22, 'g'),
    Letter(SDL_SCANCODE_H, 0x23, 'h'), Letter(SDL_SCANCODE_J, 0x24, 'j'), Letter(SDL_SCANCODE_K, 0x25, 'k'),
    Letter(SDL_SCANCODE_L, 0x26, 'l'), Letter(SDL_SCANCODE_Z, 0x2C, 'z'), Letter(SDL_SCANCODE_X, 0x2D, 'x'),
    Letter(SDL_SCANCODE_C, 0x2E, 'c'), Letter(SDL_SCANCODE_V, 0x2F, 'v'), Letter(SDL_SCANCODE_B, 0x30, 'b'),
    Letter(SDL_SCANCODE_N, 0x31, 'n'), Letter(SDL_SCANCODE_M, 0x32, 'm'),
}};

// Every other key of the 101-key keyboard, with the codes a PC/AT enhanced
// BIOS stores for it.
constexpr std::array<KeyCodes, 66> kKeys{{
    {SDL_SCANCODE_ESCAPE, 0x011B, 0x011B, 0x011B, 0x0100},
    {SDL_SCANCODE_1, 0x0231, 0x0221, 0, 0x7800},
    {SDL_SCANCODE_2, 0x0332, 0x0340, 0x0300, 0x7900},
    {SDL_SCANCODE_3, 0x0433, 0x0423, 0, 0x7A00},
    {SDL_SCANCODE_4, 0x0534, 0x0524, 0, 0x7B00},
    {SDL_SCANCODE_5, 0x0635, 0x0625, 0, 0x7C00},
    {SDL_SCANCODE_6, 0x0736, 0x075E, 0x071E, 0x7D00},
    {SDL_SCANCODE_7, 0x0837, 0x0826, 0, 0x7E00},
    {SDL_SCANCODE_8, 0x0938, 0x092A, 0, 0x7F00},
    {SDL_SCANCODE_9, 0x0A39, 0x0A28, 0, 0x8000},
    {SDL_SCANCODE_0, 0x0B30, 0x0B29, 0, 0x8100},
    {SDL_SCANCODE_MINUS, 0x0C2D, 0x0C5F, 0x0C1F, 0x8200},
    {SDL_SCANCODE_EQUALS, 0x0D3D, 0x0D2B, 0, 0x8300},
    {SDL_SCANCODE_BACKSPACE, 0x0E08, 0x0E08, 0x0E7F, 0x0E00},
    {SDL_SCANCODE_TAB, 0x0F09, 0x0F00, 0x9400, 0xA500},
    {SDL_SCANCODE_LEFTBRACKET, 0x1A5B, 0x1A7B, 0x1A1B, 0x1A00},
    {SDL_SCANCODE_RIGHTBRACKET, 0x1B5D, 0x1B7D, 0x1B1D, 0x1B00},
    {SDL_SCANCODE_RETURN, 0x1C0D, 0x1C0D, 0x1C0A, 0x1C00},
    {SDL_SCANCODE_SEMICOLON, 0x273B, 0x273A, 0, 0x2700},
    {SDL_SCANCODE_APOSTROPHE, 0x2827, 0x2822, 0, 0x2800},
    {SDL_SCANCODE_GRAVE, 0x2960, 0x297E, 0, 0x2900},
    {SDL_SCANCODE_BACKSLASH, 0x2B5C, 0x2B7C, 0x2B1C, 0x2B00},
    {SDL_SCANCODE_NONUSBACKSLASH, 0x2B5C, 0x2B7C, 0x2B1C, 0x2B00},
    {SDL_SCANCODE_COMMA, 0x332C, 0x333C, 0, 0x3300},
    {SDL_SCANCODE_PERIOD, 0x342E, 0x343E, 0, 0x3400},
    {SDL_SCANCODE_SLASH, 0x352F, 0x353F, 0, 0x3500},
    {SDL_SCANCODE_SPACE, 0x3920, 0x3920, 0x3920, 0x3920},
    {SDL_SCANCODE_F1, 0x3B00, 0x5400, 0x5E00, 0x6800},
    {SDL_SCANCODE_F2, 0x3C00, 0x5500, 0x5F00, 0x6900},
    {SDL_SCANCODE_F3, 0x3D00, 0x5600, 0x6000, 0x6A00},
    {SDL_SCANCODE_F4, 0x3E00, 0x5700, 0x6100, 0x6B00},
    {SDL_SCANCODE_F5, 0x3F00, 0x5800, 0x6200, 0x6C00},
    {SDL_SCANCODE_F6, 0x4000, 0x5900, 0x6300, 0x6D00},
    {SDL_SCANCODE_F7, 0x4100, 0x5A00, 0x6400, 0x6E00},
    {SDL_SCANCODE_F8, 0x4200, 0x5B00, 0x6500, 0x6F00},
    {SDL_SCANCODE_F9, 0x4300, 0x5C00, 0x6600, 0x7000},
    {SDL_SCANCODE_F10, 0x4400, 0x5D00, 0x6700, 0x7100},
    {SDL_SCANCODE_F11, 0x8500, 0x8700, 0x8900, 0x8B00},
    {SDL_SCANCODE_F12, 0x8600, 0x8800, 0x8A00, 0x8C00},
    // The grey editing and arrow keys (Shift leaves them as they are).
    {SDL_SCANCODE_INSERT, 0x52E0, 0x52E0, 0x92E0, 0xA200},
    {SDL_SCANCODE_HOME, 0x47E0, 0x47E0, 0x77E0, 0x9700},
    {SDL_SCANCODE_PAGEUP, 0x49E0, 0x49E0, 0x84E0, 0x9900},
    {SDL_SCANCODE_DELETE, 0x53E0, 0x53E0, 0x93E0, 0xA300},
    {SDL_SCANCODE_END, 0x4FE0, 0x4FE0, 0x75E0, 0x9F00},
    {SDL_SCANCODE_PAGEDOWN, 0x51E0, 0x51E0, 0x76E0, 0xA100},
    {SDL_SCANCODE_UP, 0x48E0, 0x48E0, 0x8DE0, 0x9800},
    {SDL_SCANCODE_LEFT, 0x4BE0, 0x4BE0, 0x73E0, 0x9B00},
    {SDL_SCANCODE_DOWN, 0x50E0, 0x50E0, 0x91E0, 0xA000},
    {SDL_SCANCODE_RIGHT, 0x4DE0, 0x4DE0, 0x74E0, 0x9D00},
    // The keypad: Num Lock off, on, with Ctrl, with Alt.
    {SDL_SCANCODE_KP_DIVIDE, 0xE02F, 0xE02F, 0x9500, 0xA400},
    {SDL_SCANCODE_KP_MULTIPLY, 0x372A, 0x372A, 0x9600, 0x3700},
    {SDL_SCANCODE_KP_MINUS, 0x4A2D, 0x4A2D, 0x8E00, 0x4A00},
    {SDL_SCANCODE_KP_PLUS, 0x4E2B, 0x4E2B, 0x9000, 0x4E00},
    {SDL_SCANCODE_KP_ENTER, 0xE00D, 0xE00D, 0xE00A, 0xA600},
    {SDL_SCANCODE_KP_7, 0x4700, 0x4737, 0x7700, 0, false, true},
    {SDL_SCANCODE_KP_8, 0x4800, 0x4838, 0x8D00, 0, false, true},
    {SDL_SCANCODE_KP_9, 0x4900, 0x4939, 0x8400, 0, false, true},
    {SDL_SCANCODE_KP_4, 0x4B00, 0x4B34, 0x7300, 0, false, true},
    {SDL_SCANCODE_KP_5, 0x4C00, 0x4C35, 0x8F00, 0, false, true},
    {SDL_SCANCODE_KP_6, 0x4D00, 0x4D36, 0x7400, 0, false, true},
    {SDL_SCANCODE_KP_1, 0x4F00, 0x4F31, 0x7500, 0, false, true},
    {SDL_SCANCODE_KP_2, 0x5000, 0x5032, 0x9100, 0, false, true},
    {SDL_SCANCODE_KP_3, 0x5100, 0x5133, 0x7600, 0, false, true},
    {SDL_SCANCODE_KP_0, 0x5200, 0x5230, 0x9200, 0, false, true},
    {SDL_SCANCODE_KP_PERIOD, 0x5300, 0x532E, 0x9300, 0, false, true},
    {SDL_SCANCODE_KP_DECIMAL, 0x5300, 0x532E, 0x9300, 0, false, true},
}};

// This is a linear search over the 92 entries, which is cheap at one call per key press. Shift,
// Ctrl, Alt and the lock keys are in neither table, so they get nullptr.
const KeyCodes* Find(SDL_Scancode scancode) {
  for (const KeyCodes& k : kLetters) {
    if (k.scancode == scancode) return &k;
  }
  for (const KeyCodes& k : kKeys) {
    if (k.scancode == scancode) return &k;
  }
  return nullptr;
}

// These are bit values of the BIOS shift byte. The Num Lock bit comes from pc::bda, and the right
// Shift bit is defined here only so that ShiftFlags can clear it.
constexpr uint8_t kRightShiftBit = 0x01, kLeftShiftBit = 0x02, kCtrlBit = 0x04, kAltBit = 0x08,
                  kCapsLockBit = 0x40;

}  // namespace

std::optional<pc::key::KeyCode> PcKeyFor(SDL_Scancode scancode, KeyState state) {
  const KeyCodes* k = Find(scancode);
  if (k == nullptr) return std::nullopt;
  KeyCode code;
  // Alt takes precedence over Ctrl, and Ctrl over Shift and the locks. For example, Ctrl+Alt+A
  // gives the Alt code 1E00h.
  if (state.alt) {
    code = k->alt;
  } else if (state.ctrl) {
    code = k->ctrl;
  } else if (k->keypad) {
    // Num Lock and Shift cancel each other out, because `!=` acts as XOR here. With Num Lock on
    // and Shift held, keypad 7 gives 4700h (Home), not 4737h.
    code = state.num_lock != state.shift ? k->shift : k->plain;
  } else if (k->letter) {
    // Caps Lock reverses Shift only for letters. With Caps Lock on, Shift+A types 1E61h ('a').
    code = state.caps_lock != state.shift ? k->shift : k->plain;
  } else {
    code = state.shift ? k->shift : k->plain;
  }
  // A zero entry, such as Ctrl+1 or Alt with a keypad digit, is a combination that gets no code.
  if (code == 0) return std::nullopt;
  return code;
}

uint8_t ShiftFlags(uint8_t flags, KeyState state) {
  // Every bit this function owns is cleared first, so a Shift key that was released or a lock that
  // was turned off drops out of the byte. All other bits of `flags` are kept as they were.
  flags &= static_cast<uint8_t>(~(kRightShiftBit | kLeftShiftBit | kCtrlBit | kAltBit | pc::bda::kNumLockBit |
                                  kCapsLockBit));
  // Any held Shift is reported as the left Shift key, so the right Shift bit always stays clear.
  if (state.shift) flags |= kLeftShiftBit;
  if (state.ctrl) flags |= kCtrlBit;
  if (state.alt) flags |= kAltBit;
  if (state.num_lock) flags |= pc::bda::kNumLockBit;
  if (state.caps_lock) flags |= kCapsLockBit;
  return flags;
}

}  // namespace rore::host
