#include "program/settings_text.h"

#include <climits>
#include <cstdint>
#include <cwchar>

#include "pc/charset.h"
#include "pc/cp437.h"

#ifndef __STDC_ISO_10646__
#error "the locale conversions need wchar_t to hold Unicode code points"
#endif

namespace rore::program {
namespace {

constexpr char kBackslash = '\\';
constexpr uint8_t kDel = 0x7F;
constexpr uint8_t kLastCode = 0xFF;   // shows as a blank: always escaped
constexpr char32_t kNoBreakSpace = 0xA0;  // the character of code FFh, for JSON

// Only the low nibble counts, so callers may pass a whole shifted value: 0xAB >> 4 gives 'A', and
// 0xAB gives 'B'.
char HexDigit(unsigned value) { return "0123456789ABCDEF"[value & 0xF]; }

// Always four characters with upper-case digits, so code 1Bh shows as \x1B, which ReadSettingText
// reads back.
std::string Escaped(uint8_t code) { return {kBackslash, 'x', HexDigit(code >> 4), HexDigit(code)}; }

// The -1 result makes ReadSettingText reject the escape as malformed.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Both the shown text and the JSON text escape these codes rather than writing them.
bool IsControl(uint8_t code) { return code < 0x20 || code == kDel; }

// A single-byte locale's charset, from tables where it has them: a static
// build's C library may not convert it. Nullopt in UTF-8 and multibyte
// locales, which the C library converts.
std::optional<pc::Charset> SingleByteCharset() {
  // MB_CUR_MAX is the longest character of the current LC_CTYPE in bytes; 1 means every character
  // is a single byte.
  if (MB_CUR_MAX != 1) return std::nullopt;
  return pc::Charset::OfLocale();
}

// The character of `code` in the locale's encoding, when the locale has it.
std::optional<std::string> InLocale(uint8_t code) {
  if (const std::optional<pc::Charset> charset = SingleByteCharset()) {
    const std::optional<uint8_t> byte = charset->TextByteFor(pc::kCp437[code]);
    if (!byte) return std::nullopt;
    return std::string(1, static_cast<char>(*byte));
  }
  // A fresh conversion state per code, since each code is converted on its own.
  std::mbstate_t state{};
  char bytes[MB_LEN_MAX];
  const size_t n = std::wcrtomb(bytes, static_cast<wchar_t>(pc::kCp437[code]), &state);
  // The locale cannot write this character; ShowSettingText then falls back to the \xNN escape.
  if (n == static_cast<size_t>(-1)) return std::nullopt;
  return std::string(bytes, n);
}

std::string CodePoint(char32_t cp) {
  std::string text = "U+";
  // Four hex digits up to FFFF and six above: 0x263A gives U+263A, and 0x1F600 gives U+01F600.
  for (int shift = cp > 0xFFFF ? 20 : 12; shift >= 0; shift -= 4) {
    text += HexDigit(static_cast<unsigned>(cp >> shift));
  }
  return text;
}

void AppendJsonEscape(std::string& out, char32_t cp) {
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += HexDigit(static_cast<unsigned>(cp >> shift));
}

}  // namespace

std::string ShowSettingText(std::string_view codes) {
  std::string out;
  for (size_t i = 0; i < codes.size(); ++i) {
    const auto code = static_cast<uint8_t>(codes[i]);
    // A one-character text is at both ends, so a lone space shows as \x20; " A " shows as
    // \x20A\x20.
    const bool at_end = i == 0 || i + 1 == codes.size();
    // Tested first, so a backslash is doubled and never passes as a plain ASCII character.
    if (code == kBackslash) {
      out += {kBackslash, kBackslash};
    } else if (IsControl(code) || code == kLastCode || (code == ' ' && at_end)) {
      out += Escaped(code);
    } else if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (const std::optional<std::string> shown = InLocale(code)) {
      out += *shown;
    } else {
      out += Escaped(code);
    }
  }
  return out;
}

std::optional<std::string> ReadSettingText(std::string_view text, std::string& error) {
  const std::optional<pc::Charset> single_byte = SingleByteCharset();
  std::string codes;
  // Kept across the loop because mbrtowc may carry a partial multibyte sequence from one call into
  // the next.
  std::mbstate_t state{};
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == kBackslash) {
      if (i + 1 < text.size() && text[i + 1] == kBackslash) {
        codes += kBackslash;
        i += 2;
        continue;
      }
      // An escape needs 'x' (lower case only) and two more hex digits; "\x4" at the end of the
      // text leaves low at -1 and fails.
      const int high = i + 2 < text.size() && text[i + 1] == 'x' ? HexValue(text[i + 2]) : -1;
      const int low = high >= 0 && i + 3 < text.size() ? HexValue(text[i + 3]) : -1;
      if (low < 0) {
        error = "a backslash starts \\\\ (a backslash) or \\xNN (code NN, two hexadecimal digits)";
        return std::nullopt;
      }
      // Any code 00h to FFh, including those that could be typed as characters.
      codes += static_cast<char>(high * 16 + low);
      i += 4;
      continue;
    }
    wchar_t wc = 0;
    size_t n = 1;
    if (single_byte) {
      const auto byte = static_cast<uint8_t>(text[i]);
      // ASCII bytes are their own code points; only bytes from 80h up go through the charset
      // table.
      wc = static_cast<wchar_t>(byte < 0x80 ? byte : single_byte->HighChar(byte));
    } else {
      n = std::mbrtowc(&wc, text.data() + i, text.size() - i, &state);
    }
    // Errors are -1 for an invalid sequence, -2 for one cut off at the end of the text, and 0 or a
    // null wide character for a typed NUL, which has to be written as \x00.
    if (n == static_cast<size_t>(-1) || n == static_cast<size_t>(-2) || n == 0 || wc == 0) {
      error = "the value is not " + host::LocaleCodeset() + " text (\\xNN writes code NN)";
      return std::nullopt;
    }
    const auto cp = static_cast<char32_t>(wc);
    // Control characters keep their value as their code rather than going through the Unicode
    // table; a negative result means code page 437 has no such character.
    const int code = cp < 0x20 || cp == kDel ? static_cast<int>(cp) : pc::Cp437FromUnicode(cp);
    if (code < 0) {
      error = CodePoint(cp) + " is not in code page 437 (\\xNN writes code NN)";
      return std::nullopt;
    }
    codes += static_cast<char>(code);
    i += n;
  }
  return codes;
}

std::string JsonSettingText(std::string_view codes, bool utf8) {
  std::string out = "\"";
  for (const char c : codes) {
    const auto code = static_cast<uint8_t>(c);
    // JSON requires a quote and a backslash to be escaped with a backslash.
    if (c == '"' || c == kBackslash) {
      out += {kBackslash, c};
    } else if (IsControl(code)) {
      AppendJsonEscape(out, code);
    } else if (code < 0x80) {
      out += c;
    } else {
      // FFh is written as the no-break space, not as its kCp437 entry; every other code above 7Fh
      // uses kCp437.
      const char32_t cp = code == kLastCode ? kNoBreakSpace : pc::kCp437[code];
      if (utf8) {
        pc::AppendUtf8(out, cp);
      } else {
        // Without UTF-8 the whole string stays ASCII.
        AppendJsonEscape(out, cp);
      }
    }
  }
  out += '"';
  return out;
}

}  // namespace rore::program
