/*
 * Reads a bounded number with FieldInput::EditLine. It limits character set 0 to the digits and
 * offers a field one wider than the longer bound. It repeats with a refusal tone until the entry
 * parses within Low..High, or the last key was Esc or F10. A parsed number is echoed just past the
 * prompt; otherwise Current is echoed at the field's start.
 */
#include "input/pick_number.h"

#include <algorithm>
#include <optional>
#include <string>

namespace rore::input {
namespace {

constexpr uint32_t kRejectHz = 400;
constexpr uint32_t kRejectMs = 250;
// This is the echo width used when Current is returned without a parsed entry.
constexpr int kCurrentEchoWidth = 3;

// For example, 0 gives 1 and 255 gives 3.
int DecimalDigits(uint16_t value) {
  int digits = 1;
  while (value >= 10) {
    value /= 10;
    ++digits;
  }
  return digits;
}

// The value of a text of decimal digits; nothing for an empty text, any other
// character, or a value that does not fit in 16 bits.
std::optional<uint16_t> ParseNumber(std::string_view text) {
  if (text.empty()) return std::nullopt;
  uint32_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<uint32_t>(c - '0');
    // The check after each digit stops the value at the first digit that passes 65535, for example
    // the fifth digit of "70000".
    if (value > 0xFFFF) return std::nullopt;
  }
  return static_cast<uint16_t>(value);
}

}  // namespace

uint16_t PickNumber(FieldInput& input, std::string_view prompt, uint16_t Low, uint16_t High,
                    uint16_t Current) {
  pc::Console& console = input.console();
  const uint8_t x0 = console.WhereX();
  const uint8_t y0 = console.WhereY();
  const size_t echo_column = x0 + prompt.size() + 1;

  // This replaces set 0 for every later EditLine that uses class 0.
  input.FieldCharSets[0].reset();
  for (char digit = '0'; digit <= '9'; ++digit)
    input.FieldCharSets[0].set(static_cast<uint8_t>(digit));

  for (;;) {
    // For example, Low 1 and High 250 give 1 + 3 = 4 cells.
    const int width = 1 + std::max(DecimalDigits(High), DecimalDigits(Low));
    console.GotoXY(x0, y0);
    const std::string text =
        input.EditLine(static_cast<uint16_t>(width), prompt, std::to_string(Current), 0);
    const std::optional<uint16_t> value = ParseNumber(text);
    const KeyCode key = input.LastEditKey;
    const bool accepted =
        (value && *value >= Low && *value <= High) || key == pc::key::kEsc || key == pc::key::kF10;
    if (!accepted) {
      input.RefusalTone(kRejectHz, kRejectMs);
      continue;
    }
    if (value) {
      if (echo_column <= 0xFF) console.GotoXY(static_cast<uint8_t>(echo_column), y0);
      console.WriteNumber(*value, width);
      return *value;
    }
    console.GotoXY(x0, y0);
    console.WriteNumber(Current, kCurrentEchoWidth);
    return Current;
  }
}

}  // namespace rore::input
