#pragma once
#include <cstdint>

// The character classes the menu engine reads choices by (code page 437).
namespace rore::menus {

// A list row's choice letter and its marked hot letter: the right-pointing
// triangle, the printable ASCII and accented letters up to the inverted
// question mark, and the Greek letters and signs up to the identity sign.
constexpr bool IsListLetter(uint8_t c) {
  return c == 16 || (c >= 33 && c <= 168) || (c >= 224 && c <= 240);
}

// A bar choice's first letter and its marked hot letter; also the first
// letter of a list choice's text.
constexpr bool IsBarLetter(uint8_t c) { return (c >= 33 && c <= 168) || (c >= 224 && c <= 240); }

// The characters that continue a bar choice's label: no blank, control code,
// shade, box-drawing character or block.
constexpr bool IsLabelChar(uint8_t c) { return (c >= 33 && c <= 175) || c >= 224; }

}  // namespace rore::menus
