#include "pc/charset.h"

#include <gtest/gtest.h>

#include <string>

namespace rore::pc {
namespace {

// The tables hold what each set's bytes are: the letters that differ between
// Latin-1 and Latin-9, and KOI8-R's lines, symbols and Cyrillic.
TEST(CharsetTest, EachSetsBytesAreItsCharacters) {
  struct Case {
    std::string codeset;
    uint8_t byte;
    char32_t c;
  };
  const Case cases[] = {
      {"ISO-8859-1", 0xE9, U'é'},  {"ISO-8859-1", 0xA4, U'¤'},  {"ISO-8859-1", 0x9B, 0},  // C1: no character
      {"ISO-8859-15", 0xE9, U'é'}, {"ISO-8859-15", 0xA4, U'€'}, {"ISO-8859-15", 0xBE, U'Ÿ'},
      {"iso885915", 0xBC, U'Œ'},   {"KOI8-R", 0x80, U'─'},      {"KOI8-R", 0x9C, U'°'},
      {"KOI8-R", 0xC1, U'а'},      {"KOI8-R", 0xFF, U'Ъ'},      {"ANSI_X3.4-1968", 0xE9, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.codeset + " " + std::to_string(c.byte));
    const Charset set = Charset::Named(c.codeset);
    EXPECT_FALSE(set.utf8());
    EXPECT_EQ(set.HighChar(c.byte), c.c);
    if (c.c != 0) {
      EXPECT_EQ(set.ByteFor(c.c), c.byte);
    }
  }
  EXPECT_TRUE(Charset::Named("UTF-8").utf8());
  EXPECT_TRUE(Charset::Named("utf8").utf8());
}

// Text of the locale as code page 437 codes and back: letters code page 437
// holds convert, others are refused on the way in and escaped on the way out.
TEST(CharsetTest, TextConvertsToAndFromCodePage437) {
  const auto hex = [](uint8_t code) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    return std::string("\\x") + kDigits[code >> 4] + kDigits[code & 15];
  };
  struct Case {
    std::string codeset;
    std::string text;   // in the set
    std::string codes;  // code page 437
  };
  const Case cases[] = {
      {"UTF-8", "\xC3\x89" "1", "\x90" "1"},       // É1
      {"ISO-8859-1", "\xC9" "1\xE4", "\x90" "1\x84"},
      {"ISO-8859-15", "\xE9\xDF", "\x82\xE1"},      // éß
      {"KOI8-R", "\xA0\xA1", "\xCD\xBA"},           // ═║
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.codeset);
    const Charset set = Charset::Named(c.codeset);
    EXPECT_EQ(set.ToCp437(c.text), c.codes);
    EXPECT_EQ(set.FromCp437(c.codes, hex), c.text);
  }
  EXPECT_EQ(Charset::Named("ISO-8859-15").ToCp437("\xA4"), std::nullopt) << "the euro is not in code page 437";
  EXPECT_EQ(Charset::Named("KOI8-R").ToCp437("\xC1"), std::nullopt) << "nor Cyrillic";
  EXPECT_EQ(Charset::Named("UTF-8").ToCp437("\xC3"), std::nullopt) << "a cut character";
  EXPECT_EQ(Charset::Named("KOI8-R").FromCp437("\x82" "a", hex), "\\x82a") << "é is not in KOI8-R";
  // KOI8-R's ° is typed as 9Ch, which is not sent: many terminals take it as a C1 control.
  EXPECT_EQ(Charset::Named("KOI8-R").ToCp437("\x9C"), "\xF8");
  EXPECT_EQ(Charset::Named("KOI8-R").FromCp437("\xF8", hex), "\\xF8");
  EXPECT_EQ(Charset::Named("ISO-8859-1").FromCp437(std::string("\x00\xFF", 2), hex), "\\x00\\xFF");
}

}  // namespace
}  // namespace rore::pc
