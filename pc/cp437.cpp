/*
 * Converts between code page 437 and Unicode. Bytes are mapped through the code page table to
 * UTF-8. A code point is found by scanning the same table. AppendUtf8 encodes a single code point.
 */
#include "pc/cp437.h"

namespace rore::pc {

void AppendCp437(std::string& out, std::string_view codes) {
  for (const char c : codes) out += Cp437Utf8(static_cast<uint8_t>(c)).view();
}

std::string Cp437ToUtf8(std::string_view codes) {
  std::string out;
  // One output byte per input byte is reserved; any code that maps to a multi-byte UTF-8 sequence
  // makes the string grow beyond that.
  out.reserve(codes.size());
  AppendCp437(out, codes);
  return out;
}

int Cp437FromUnicode(char32_t cp) {
  // Space is answered directly, without scanning the table.
  if (cp == U' ') return 0x20;
  // If several codes hold the same code point, the lowest code is returned.
  for (int code = 0; code < 256; ++code) {
    if (kCp437[code] == cp) return code;
  }
  return -1;
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    // For example, U+00E9 becomes 0xC3 0xA9: 0xC0|(0xE9>>6) and then 0x80|(0xE9&0x3F).
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace rore::pc
