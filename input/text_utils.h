#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace rore::input {

// Puts "a" to "z" into upper case in place; every other code, those above 127
// included, stays as it is.
void UpperCaseString(std::string& text);

// The text brought to exactly `width` characters: filled with `fill` when
// shorter, cut when longer.
std::string PadRight(std::string_view text, char fill, uint8_t width);

}  // namespace rore::input
