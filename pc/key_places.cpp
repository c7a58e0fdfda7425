#include "pc/key_places.h"

#include <array>

#include "pc/bios_data_area.h"
#include "pc/scan_codes.h"

namespace rore::pc::key {
namespace {

// One key's place and codes: plain, with Shift, with Ctrl and with Alt (0:
// none). For the keypad, `shift` is what it types with Num Lock on.
struct KeyPlace {
  uint16_t usage;         // USB HID usage, keyboard page
  std::string_view code;  // DOM KeyboardEvent.code ("" where browsers have none)
  KeyCode plain, shift, ctrl, alt;
  bool letter = false;  // Caps Lock swaps plain and shift
  bool keypad = false;  // Num Lock (or Shift) selects the `shift` codes
};

// A letter's codes come from its scan code in the scan-code table.
constexpr KeyPlace Letter(uint16_t usage, std::string_view code, char lower) {
  const uint8_t scan = kScanOfAscii[static_cast<uint8_t>(lower)];
  const auto upper = static_cast<uint8_t>(lower - 'a' + 'A');
  const auto control = static_cast<uint8_t>(lower - 'a' + 1);
  return {usage,
          code,
          static_cast<KeyCode>(scan << 8 | static_cast<uint8_t>(lower)),
          static_cast<KeyCode>(scan << 8 | upper),
          static_cast<KeyCode>(scan << 8 | control),
          static_cast<KeyCode>(scan << 8),
          true,
          false};
}

// A key of the main block: what it types alone and with Shift comes from
// the scan-code table; Ctrl and Alt give these.
constexpr KeyPlace Main(uint16_t usage, std::string_view code, uint8_t scan, KeyCode ctrl, KeyCode alt) {
  const ScanKey& k = KeyOfScan(scan);
  return {usage, code, static_cast<KeyCode>(scan << 8 | static_cast<uint8_t>(k.normal)),
          static_cast<KeyCode>(scan << 8 | static_cast<uint8_t>(k.shifted)), ctrl, alt};
}

// A keypad key that types its digit (or point) with Num Lock, from the
// scan-code table; Alt with it gives nothing.
constexpr KeyPlace Keypad(uint16_t usage, std::string_view code, uint8_t scan, KeyCode ctrl) {
  return {usage, code, static_cast<KeyCode>(scan << 8),
          static_cast<KeyCode>(scan << 8 | static_cast<uint8_t>(KeyOfScan(scan).num_lock)), ctrl, 0, false, true};
}

// clang-format off
constexpr std::array<KeyPlace, 26> kLetters{{
    Letter(0x04, "KeyA", 'a'), Letter(0x05, "KeyB", 'b'), Letter(0x06, "KeyC", 'c'), Letter(0x07, "KeyD", 'd'),
    Letter(0x08, "KeyE", 'e'), Letter(0x09, "KeyF", 'f'), Letter(0x0A, "KeyG", 'g'), Letter(0x0B, "KeyH", 'h'),
    Letter(0x0C, "KeyI", 'i'), Letter(0x0D, "KeyJ", 'j'), Letter(0x0E, "KeyK", 'k'), Letter(0x0F, "KeyL", 'l'),
    Letter(0x10, "KeyM", 'm'), Letter(0x11, "KeyN", 'n'), Letter(0x12, "KeyO", 'o'), Letter(0x13, "KeyP", 'p'),
    Letter(0x14, "KeyQ", 'q'), Letter(0x15, "KeyR", 'r'), Letter(0x16, "KeyS", 's'), Letter(0x17, "KeyT", 't'),
    Letter(0x18, "KeyU", 'u'), Letter(0x19, "KeyV", 'v'), Letter(0x1A, "KeyW", 'w'), Letter(0x1B, "KeyX", 'x'),
    Letter(0x1C, "KeyY", 'y'), Letter(0x1D, "KeyZ", 'z'),
}};

// Every other key of the 101/102-key keyboard, with the codes a PC/AT
// enhanced BIOS stores for it.
constexpr std::array<KeyPlace, 66> kKeys{{
    Main(0x29, "Escape", 0x01, 0x011B, 0x0100),
    Main(0x1E, "Digit1", 0x02, 0, 0x7800),
    Main(0x1F, "Digit2", 0x03, 0x0300, 0x7900),
    Main(0x20, "Digit3", 0x04, 0, 0x7A00),
    Main(0x21, "Digit4", 0x05, 0, 0x7B00),
    Main(0x22, "Digit5", 0x06, 0, 0x7C00),
    Main(0x23, "Digit6", 0x07, 0x071E, 0x7D00),
    Main(0x24, "Digit7", 0x08, 0, 0x7E00),
    Main(0x25, "Digit8", 0x09, 0, 0x7F00),
    Main(0x26, "Digit9", 0x0A, 0, 0x8000),
    Main(0x27, "Digit0", 0x0B, 0, 0x8100),
    Main(0x2D, "Minus", 0x0C, 0x0C1F, 0x8200),
    Main(0x2E, "Equal", 0x0D, 0, 0x8300),
    Main(0x2A, "Backspace", 0x0E, 0x0E7F, 0x0E00),
    Main(0x2B, "Tab", 0x0F, 0x9400, 0xA500),
    Main(0x2F, "BracketLeft", 0x1A, 0x1A1B, 0x1A00),
    Main(0x30, "BracketRight", 0x1B, 0x1B1D, 0x1B00),
    Main(0x28, "Enter", 0x1C, 0x1C0A, 0x1C00),
    Main(0x33, "Semicolon", 0x27, 0, 0x2700),
    Main(0x34, "Quote", 0x28, 0, 0x2800),
    Main(0x35, "Backquote", 0x29, 0, 0x2900),
    Main(0x31, "Backslash", 0x2B, 0x2B1C, 0x2B00),
    Main(0x64, "IntlBackslash", 0x2B, 0x2B1C, 0x2B00),  // the 102nd key types as the backslash
    Main(0x36, "Comma", 0x33, 0, 0x3300),
    Main(0x37, "Period", 0x34, 0, 0x3400),
    Main(0x38, "Slash", 0x35, 0, 0x3500),
    Main(0x2C, "Space", 0x39, 0x3920, 0x3920),
    // The function keys: their own codes with Shift, Ctrl and Alt.
    {0x3A, "F1", 0x3B00, 0x5400, 0x5E00, 0x6800},
    {0x3B, "F2", 0x3C00, 0x5500, 0x5F00, 0x6900},
    {0x3C, "F3", 0x3D00, 0x5600, 0x6000, 0x6A00},
    {0x3D, "F4", 0x3E00, 0x5700, 0x6100, 0x6B00},
    {0x3E, "F5", 0x3F00, 0x5800, 0x6200, 0x6C00},
    {0x3F, "F6", 0x4000, 0x5900, 0x6300, 0x6D00},
    {0x40, "F7", 0x4100, 0x5A00, 0x6400, 0x6E00},
    {0x41, "F8", 0x4200, 0x5B00, 0x6500, 0x6F00},
    {0x42, "F9", 0x4300, 0x5C00, 0x6600, 0x7000},
    {0x43, "F10", 0x4400, 0x5D00, 0x6700, 0x7100},
    {0x44, "F11", 0x8500, 0x8700, 0x8900, 0x8B00},
    {0x45, "F12", 0x8600, 0x8800, 0x8A00, 0x8C00},
    // The grey editing and arrow keys (Shift leaves them as they are).
    {0x49, "Insert", 0x52E0, 0x52E0, 0x92E0, 0xA200},
    {0x4A, "Home", 0x47E0, 0x47E0, 0x77E0, 0x9700},
    {0x4B, "PageUp", 0x49E0, 0x49E0, 0x84E0, 0x9900},
    {0x4C, "Delete", 0x53E0, 0x53E0, 0x93E0, 0xA300},
    {0x4D, "End", 0x4FE0, 0x4FE0, 0x75E0, 0x9F00},
    {0x4E, "PageDown", 0x51E0, 0x51E0, 0x76E0, 0xA100},
    {0x52, "ArrowUp", 0x48E0, 0x48E0, 0x8DE0, 0x9800},
    {0x50, "ArrowLeft", 0x4BE0, 0x4BE0, 0x73E0, 0x9B00},
    {0x51, "ArrowDown", 0x50E0, 0x50E0, 0x91E0, 0xA000},
    {0x4F, "ArrowRight", 0x4DE0, 0x4DE0, 0x74E0, 0x9D00},
    // The keypad: its operators and Enter, then the keys Num Lock turns into digits.
    {0x54, "NumpadDivide", 0xE02F, 0xE02F, 0x9500, 0xA400},
    Main(0x55, "NumpadMultiply", 0x37, 0x9600, 0x3700),
    Main(0x56, "NumpadSubtract", 0x4A, 0x8E00, 0x4A00),
    Main(0x57, "NumpadAdd", 0x4E, 0x9000, 0x4E00),
    {0x58, "NumpadEnter", 0xE00D, 0xE00D, 0xE00A, 0xA600},
    Keypad(0x5F, "Numpad7", 0x47, 0x7700),
    Keypad(0x60, "Numpad8", 0x48, 0x8D00),
    Keypad(0x61, "Numpad9", 0x49, 0x8400),
    Keypad(0x5C, "Numpad4", 0x4B, 0x7300),
    Keypad(0x5D, "Numpad5", 0x4C, 0x8F00),
    Keypad(0x5E, "Numpad6", 0x4D, 0x7400),
    Keypad(0x59, "Numpad1", 0x4F, 0x7500),
    Keypad(0x5A, "Numpad2", 0x50, 0x9100),
    Keypad(0x5B, "Numpad3", 0x51, 0x7600),
    Keypad(0x62, "Numpad0", 0x52, 0x9200),
    Keypad(0x63, "NumpadDecimal", 0x53, 0x9300),
    Keypad(0xDC, "", 0x53, 0x9300),  // keypad decimal of some layouts
}};
// clang-format on

template <typename Match>
const KeyPlace* Find(Match match) {
  for (const KeyPlace& k : kLetters) {
    if (match(k)) return &k;
  }
  for (const KeyPlace& k : kKeys) {
    if (match(k)) return &k;
  }
  return nullptr;
}

std::optional<KeyCode> CodeOf(const KeyPlace* k, KeyState state) {
  if (k == nullptr) return std::nullopt;
  KeyCode code;
  if (state.alt) {
    code = k->alt;
  } else if (state.ctrl) {
    code = k->ctrl;
  } else if (k->keypad) {
    code = state.num_lock != state.shift ? k->shift : k->plain;
  } else if (k->letter) {
    code = state.caps_lock != state.shift ? k->shift : k->plain;
  } else {
    code = state.shift ? k->shift : k->plain;
  }
  if (code == 0) return std::nullopt;
  return code;
}

constexpr uint8_t kRightShiftBit = 0x01, kLeftShiftBit = 0x02, kCtrlBit = 0x04, kAltBit = 0x08,
                  kCapsLockBit = 0x40;

}  // namespace

std::optional<KeyCode> KeyCodeAtUsage(uint16_t usage, KeyState state) {
  return CodeOf(Find([usage](const KeyPlace& k) { return k.usage == usage; }), state);
}

std::optional<KeyCode> KeyCodeAtCode(std::string_view code, KeyState state) {
  if (code.empty()) return std::nullopt;
  return CodeOf(Find([code](const KeyPlace& k) { return k.code == code; }), state);
}

uint8_t ShiftFlags(uint8_t flags, KeyState state) {
  flags &= static_cast<uint8_t>(~(kRightShiftBit | kLeftShiftBit | kCtrlBit | kAltBit | bda::kNumLockBit |
                                  kCapsLockBit));
  if (state.shift) flags |= kLeftShiftBit;
  if (state.ctrl) flags |= kCtrlBit;
  if (state.alt) flags |= kAltBit;
  if (state.num_lock) flags |= bda::kNumLockBit;
  if (state.caps_lock) flags |= kCapsLockBit;
  return flags;
}

}  // namespace rore::pc::key
