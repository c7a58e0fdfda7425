/*
 * Small text helpers: ASCII-only upper-casing in place, and cutting or filling a text to a fixed
 * width.
 */
#include "input/text_utils.h"

namespace rore::input {

void UpperCaseString(std::string& text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
}

std::string PadRight(std::string_view text, char fill, uint8_t width) {
  std::string out(text.substr(0, width));
  out.resize(width, fill);
  return out;
}

}  // namespace rore::input
