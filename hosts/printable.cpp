/*
 * Makes arbitrary bytes safe to show in a message: backslash, newline and tab get C-style escapes,
 * other control bytes become \xNN, and bytes above 0x7F stay only as whole valid printable UTF-8
 * characters when the locale is UTF-8. The other helpers set and query the locale this choice
 * depends on.
 */
#include "hosts/printable.h"

#include <langinfo.h>

#include <clocale>

#include <cstdint>

namespace rore::host {

std::string Printable(std::string_view text, bool utf8) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  size_t i = 0;
  auto escape_byte = [&](unsigned char c) {
    out += "\\x";
    out += kHex[c >> 4];
    out += kHex[c & 0xF];
  };
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\\') {
      out += "\\\\";
      ++i;
    } else if (c == '\n') {
      out += "\\n";
      ++i;
    } else if (c == '\t') {
      out += "\\t";
      ++i;
    } else if (c < 0x20 || c == 0x7F) {
      escape_byte(c);
      ++i;
    } else if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
    } else if (!utf8) {
      escape_byte(c);
      ++i;
    } else {
      // A whole UTF-8 sequence of a printable character stays as it is.
      const size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
      uint32_t code = length == 4 ? c & 0x07u : length == 3 ? c & 0x0Fu : c & 0x1Fu;
      bool valid = length != 0 && c < 0xF5 && i + length <= text.size();
      for (size_t k = 1; valid && k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        valid = (next & 0xC0) == 0x80;
        code = code << 6 | (next & 0x3Fu);
      }
      const uint32_t lowest = length == 4 ? 0x10000 : length == 3 ? 0x800 : 0x80;
      // Overlong forms, surrogates, code points past U+10FFFF and C1 controls are rejected. For
      // example, C2 85 (U+0085) becomes "\xc2\x85", because only the lead byte is escaped and the
      // 85 byte then fails on its own.
      valid = valid && code >= lowest && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF) &&
              code >= 0xA0;  // not a C1 control
      if (valid) {
        out.append(text.substr(i, length));
        i += length;
      } else {
        escape_byte(c);
        ++i;
      }
    }
  }
  return out;
}

std::string Printable(std::string_view text) { return Printable(text, LocaleIsUtf8()); }

void UseEnvironmentLocale() {
  // If either category cannot be set from the environment, both fall back to "C" together, so
  // messages and character handling never disagree.
  if (std::setlocale(LC_CTYPE, "") == nullptr || std::setlocale(LC_MESSAGES, "") == nullptr) {
    std::setlocale(LC_CTYPE, "C");
    std::setlocale(LC_MESSAGES, "C");
  }
}

std::string LocaleCodeset() { return nl_langinfo(CODESET); }

bool LocaleIsUtf8() {
  const std::string codeset = LocaleCodeset();
  return codeset == "UTF-8" || codeset == "utf-8" || codeset == "utf8" || codeset == "UTF8";
}

}  // namespace rore::host
