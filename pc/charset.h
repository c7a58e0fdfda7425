#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The character set of the locale's text, as the program converts it itself:
// a static C library cannot load its conversion modules, so the common
// single-byte sets are tables here.
namespace rore::pc {

class Charset {
 public:
  // UTF-8.
  Charset() = default;
  // The set a locale's codeset (nl_langinfo(CODESET): "ISO-8859-15",
  // "KOI8-R", "UTF-8" ...) names: UTF-8, ISO-8859-1, ISO-8859-15 and KOI8-R
  // from tables here; another single-byte set as the C library converts its
  // bytes (where it can); anything else as ASCII alone.
  static Charset Named(std::string_view codeset);
  // The charset of the current locale (LC_CTYPE, after setlocale).
  static Charset OfLocale();

  bool utf8() const { return utf8_; }
  // The Unicode character of a byte 80h-FFh in a single-byte set, or 0 where
  // it stands for none (a control, or a byte not converted).
  char32_t HighChar(uint8_t byte) const { return byte >= 0x80 ? high_[byte - 0x80] : 0; }
  // The byte 80h-FFh that stands for `c` in a single-byte set, if any.
  std::optional<uint8_t> ByteFor(char32_t c) const;
  // The same for text sent to a terminal: bytes from A0h up only, as
  // 80h-9Fh are C1 controls to many terminals (KOI8-R's °, ÷ and lines are
  // there, which then have other ways to show).
  std::optional<uint8_t> TextByteFor(char32_t c) const;

  // `text` in this set as code page 437 codes: printable ASCII as itself,
  // other characters as the code page 437 code with that glyph. Nullopt when
  // a byte is not text of this set or a character has no code.
  std::optional<std::string> ToCp437(std::string_view text) const;
  // Code page 437 codes as text of this set (as Show gives them); a code the
  // set cannot show is `escape(code)`'s text instead.
  template <typename Escape>
  std::string FromCp437(std::string_view codes, Escape escape) const {
    std::string out;
    for (char c : codes) {
      if (const std::optional<std::string> shown = Show(static_cast<uint8_t>(c))) {
        out += *shown;
      } else {
        out += escape(static_cast<uint8_t>(c));
      }
    }
    return out;
  }
  // The text of one code page 437 code in this set: printable ASCII as
  // itself, others where the set has the glyph (TextByteFor); nullopt
  // otherwise.
  std::optional<std::string> Show(uint8_t code) const;

  // Whether the C library, in the current locale, writes each character of
  // this single-byte set as the byte the table has (a static build may not
  // be able to load the conversion): where it does not, text handed to it as
  // wide characters cannot be shown right.
  bool LibraryAgrees() const;

 private:
  bool utf8_ = true;
  std::array<char32_t, 128> high_{};
};

}  // namespace rore::pc
