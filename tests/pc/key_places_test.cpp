/*
 * Checks that a key named by its browser code and the same key named by its HID usage both give
 * the same BIOS key code under a given modifier state, and that keys or combinations with no code
 * give none.
 */
#include "pc/key_places.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace rore::pc::key {
namespace {

// The browser's names for the keys reach the same codes as their HID usages.
TEST(KeyPlacesTest, BrowserCodesTypeTheBiosKeys) {
  struct Case {
    std::string_view code;
    uint16_t usage;
    KeyState state;
    std::optional<KeyCode> key;
  };
  // Each constant sets one more leading KeyState field than the one before, with `plain` leaving
  // every field at its default.
  const KeyState plain{}, shift{true}, ctrl{false, true}, alt{false, false, true}, caps{false, false, false, true},
      num{false, false, false, false, true};
  // The last two rows expect no key: Digit1 with Ctrl, and a Shift key pressed on its own.
  const Case cases[] = {
      {"KeyA", 0x04, plain, 0x1E61},     {"KeyZ", 0x1D, caps, 0x2C5A},      {"KeyY", 0x1C, plain, 0x1579},
      {"KeyQ", 0x14, ctrl, 0x1011},      {"Digit7", 0x24, plain, 0x0837},   {"Digit0", 0x27, shift, 0x0B29},
      {"F1", 0x3A, plain, 0x3B00},       {"F2", 0x3B, plain, 0x3C00},       {"F5", 0x3E, plain, 0x3F00},
      {"F12", 0x45, alt, 0x8C00},        {"End", 0x4D, plain, 0x4FE0},      {"ArrowDown", 0x51, plain, 0x50E0},
      {"Enter", 0x28, plain, 0x1C0D},    {"NumpadEnter", 0x58, plain, 0xE00D}, {"Numpad7", 0x5F, num, 0x4737},
      {"Numpad7", 0x5F, plain, 0x4700},  {"Backquote", 0x35, shift, 0x297E}, {"IntlBackslash", 0x64, plain, 0x2B5C},
      {"Digit1", 0x1E, ctrl, std::nullopt}, {"ShiftLeft", 0xE1, plain, std::nullopt},
  };
  // Both lookups are checked against the same expectation, so the two tables must agree entry by
  // entry; the browser code labels any failure.
  for (const Case& c : cases) {
    EXPECT_EQ(KeyCodeAtCode(c.code, c.state), c.key) << c.code;
    EXPECT_EQ(KeyCodeAtUsage(c.usage, c.state), c.key) << c.code;
  }
  // An empty name and a lower-case name both miss, so lookup by name is exact and case-sensitive.
  EXPECT_EQ(KeyCodeAtCode("", plain), std::nullopt);
  EXPECT_EQ(KeyCodeAtCode("keya", plain), std::nullopt);  // names are exact
}

}  // namespace
}  // namespace rore::pc::key
