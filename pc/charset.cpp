/*
 * Converts between the locale's text and code page 437 codes. Named maps a normalized codeset name
 * either to UTF-8 or to a 128-entry table that gives the Unicode character of each byte 80h-FFh,
 * with 0 for none. OfLocale adds the C library's own byte conversion for other single-byte
 * locales. ToCp437 decodes text through UTF-8 or that table, Show and FromCp437 go the other way
 * through each code's glyph, and LibraryAgrees checks the table against the C library.
 */
#include "pc/charset.h"

#include <langinfo.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cwchar>

#include "pc/cp437.h"

namespace rore::pc {
namespace {

// The table Named uses for KOI8-R: entry i is the Unicode character of byte 80h + i.
constexpr std::array<char32_t, 128> kKoi8r = {
    0x2500, 0x2502, 0x250C, 0x2510, 0x2514, 0x2518, 0x251C, 0x2524,  // 80h
    0x252C, 0x2534, 0x253C, 0x2580, 0x2584, 0x2588, 0x258C, 0x2590,  // 88h
    0x2591, 0x2592, 0x2593, 0x2320, 0x25A0, 0x2219, 0x221A, 0x2248,  // 90h
    0x2264, 0x2265, 0x00A0, 0x2321, 0x00B0, 0x00B2, 0x00B7, 0x00F7,  // 98h
    0x2550, 0x2551, 0x2552, 0x0451, 0x2553, 0x2554, 0x2555, 0x2556,  // A0h
    0x2557, 0x2558, 0x2559, 0x255A, 0x255B, 0x255C, 0x255D, 0x255E,  // A8h
    0x255F, 0x2560, 0x2561, 0x0401, 0x2562, 0x2563, 0x2564, 0x2565,  // B0h
    0x2566, 0x2567, 0x2568, 0x2569, 0x256A, 0x256B, 0x256C, 0x00A9,  // B8h
    0x044E, 0x0430, 0x0431, 0x0446, 0x0434, 0x0435, 0x0444, 0x0433,  // C0h
    0x0445, 0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E,  // C8h
    0x043F, 0x044F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0436, 0x0432,  // D0h
    0x044C, 0x044B, 0x0437, 0x0448, 0x044D, 0x0449, 0x0447, 0x044A,  // D8h
    0x042E, 0x0410, 0x0411, 0x0426, 0x0414, 0x0415, 0x0424, 0x0413,  // E0h
    0x0425, 0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E,  // E8h
    0x041F, 0x042F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0416, 0x0412,  // F0h
    0x042C, 0x042B, 0x0417, 0x0428, 0x042D, 0x0429, 0x0427, 0x042A,  // F8h
};

// ISO-8859-15 is ISO-8859-1 with eight letters and the euro in place of
// symbols rarely used.
constexpr std::pair<uint8_t, char32_t> kLatin9Changes[] = {
    {0xA4, 0x20AC}, {0xA6, 0x0160}, {0xA8, 0x0161}, {0xB4, 0x017D},
    {0xB8, 0x017E}, {0xBC, 0x0152}, {0xBD, 0x0153}, {0xBE, 0x0178},
};

// "ISO-8859-15", "iso885915" and "ISO_8859-15" are one name.
std::string Normalized(std::string_view name) {
  // Hyphens and underscores are dropped and letters upper-cased, so "iso_8859-15" becomes
  // "ISO885915".
  std::string out;
  for (char c : name) {
    if (c != '-' && c != '_') out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return out;
}

// One UTF-8 character at the start of `text`: its length, or 0 when it is not one.
size_t DecodeUtf8(std::string_view text, char32_t& c) {
  // The lead byte fixes the length, and C0h, C1h, F5h and up and stray continuation bytes return
  // 0. Example: C3h A9h takes 3 from the lead, then (3 << 6) | 29h = E9h, length 2.
  const auto lead = static_cast<uint8_t>(text[0]);
  size_t need = 0;
  char32_t min = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    need = 2, c = lead & 0x1F, min = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    need = 3, c = lead & 0x0F, min = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    need = 4, c = lead & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  if (text.size() < need) return 0;
  for (size_t i = 1; i < need; ++i) {
    const auto b = static_cast<uint8_t>(text[i]);
    if ((b & 0xC0) != 0x80) return 0;
    c = (c << 6) | (b & 0x3F);
  }
  // Overlong forms (E0h 80h 80h gives 0, below 800h), values past 10FFFFh and surrogates are
  // refused.
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  return need;
}

}  // namespace

Charset Charset::Named(std::string_view codeset) {
  const std::string name = Normalized(codeset);
  Charset set;
  if (name == "UTF8") return set;
  // Any name but UTF-8 clears utf8_, and a name not listed below leaves the table all zero, so
  // only ASCII converts.
  set.utf8_ = false;
  if (name == "ISO88591" || name == "LATIN1" || name == "ISO885915" || name == "LATIN9") {
    // Bytes 80h-9Fh stay 0 as controls; from A0h each byte is the character of the same number,
    // and Latin-9 then overwrites eight entries.
    for (size_t i = 0x20; i < set.high_.size(); ++i) set.high_[i] = static_cast<char32_t>(0x80 + i);  // A0h up
    if (name == "ISO885915" || name == "LATIN9") {
      for (const auto& [byte, c] : kLatin9Changes) set.high_[byte - 0x80] = c;
    }
  } else if (name == "KOI8R") {
    set.high_ = kKoi8r;
  }
  return set;
}

Charset Charset::OfLocale() {
  const char* codeset = nl_langinfo(CODESET);
  Charset set = Named(codeset != nullptr ? codeset : "");
  const bool tabled = std::any_of(set.high_.begin(), set.high_.end(), [](char32_t c) { return c != 0; });
  // Only a single-byte locale with no table here is asked byte by byte, each byte alone with a
  // fresh state; results below A0h stay 0.
  if (set.utf8_ || tabled || MB_CUR_MAX != 1) return set;
  // Another single-byte set: the C library's conversion of each byte, where
  // it has one (a static build may have none, leaving ASCII alone).
  for (unsigned byte = 0x80; byte <= 0xFF; ++byte) {
    const char in = static_cast<char>(byte);
    wchar_t wide = 0;
    std::mbstate_t state{};
    if (std::mbrtowc(&wide, &in, 1, &state) == 1 && wide >= 0xA0) set.high_[byte - 0x80] = static_cast<char32_t>(wide);
  }
  return set;
}

std::optional<uint8_t> Charset::ByteFor(char32_t c) const {
  // ASCII is itself and UTF-8 has no single bytes; otherwise a linear search gives the byte of the
  // first entry equal to c.
  if (utf8_ || c < 0x80) return std::nullopt;
  for (size_t i = 0; i < high_.size(); ++i) {
    if (high_[i] == c) return static_cast<uint8_t>(0x80 + i);
  }
  return std::nullopt;
}

// Works one character at a time. A malformed UTF-8 sequence, a byte the table leaves 0, or a
// character Cp437FromUnicode gives no code for (negative) fails the whole text.
std::optional<std::string> Charset::ToCp437(std::string_view text) const {
  std::string codes;
  while (!text.empty()) {
    const auto first = static_cast<uint8_t>(text[0]);
    char32_t c = first;
    size_t length = 1;
    if (first >= 0x80) {
      length = utf8_ ? DecodeUtf8(text, c) : 1;
      if (!utf8_) c = HighChar(first);
      if (length == 0 || c == 0) return std::nullopt;
    }
    const int code = c < 0x80 ? static_cast<int>(c) : Cp437FromUnicode(c);
    if (code < 0) return std::nullopt;
    codes += static_cast<char>(code);
    text.remove_prefix(length);
  }
  return codes;
}

std::optional<uint8_t> Charset::TextByteFor(char32_t c) const {
  const std::optional<uint8_t> byte = ByteFor(c);
  if (byte && *byte >= 0xA0) return byte;
  return std::nullopt;
}

bool Charset::LibraryAgrees() const {
  // UTF-8 asks only for a multibyte locale; in a single-byte set, each nonzero entry must come
  // back from wcrtomb as the one byte 80h + i.
  if (utf8_) return MB_CUR_MAX > 1;
  for (size_t i = 0; i < high_.size(); ++i) {
    if (high_[i] == 0) continue;
    char out[MB_LEN_MAX];
    std::mbstate_t state{};
    if (std::wcrtomb(out, static_cast<wchar_t>(high_[i]), &state) != 1 || static_cast<uint8_t>(out[0]) != 0x80 + i)
      return false;
  }
  return true;
}

// A code outside 20h-7Eh shows as its kCp437 glyph, encoded in UTF-8 or as a byte from A0h up in a
// single-byte set; a glyph below 80h shows as nothing.
std::optional<std::string> Charset::Show(uint8_t code) const {
  if (code >= 0x20 && code < 0x7F) return std::string(1, static_cast<char>(code));
  const char32_t c = kCp437[code];
  if (c < 0x80) return std::nullopt;  // the glyphs of 00h and FFh, blanks
  std::string out;
  if (utf8_) {
    AppendUtf8(out, c);
    return out;
  }
  if (const std::optional<uint8_t> byte = TextByteFor(c)) return std::string(1, static_cast<char>(*byte));
  return std::nullopt;
}

}  // namespace rore::pc
