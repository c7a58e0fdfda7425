/*
 * Tests how setting bytes are turned into the text shown for them and read back, in a UTF-8 locale
 * and in the plain C locale. Shown text must be printable, with no space at either end, and must
 * read back to the same bytes. Tables pin the exact shown and read forms, the reason given for
 * refused text, and the quoted JSON form with and without UTF-8.
 */
#include "program/settings_text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace rore::program {
namespace {

// Runs a test in a locale, and puts the C locale back after it.
class SettingsTextTest : public ::testing::Test {
 protected:
  // Returns false when the system lacks the locale, so the caller can skip rather than test in the
  // wrong one.
  bool Use(const char* locale) { return std::setlocale(LC_ALL, locale) != nullptr; }
  void TearDown() override { std::setlocale(LC_ALL, "C"); }
};

// All 256 byte values in order, NUL included, so one round trip covers every code.
std::string AllCodes() {
  std::string codes;
  for (int code = 0; code < 256; ++code) codes += static_cast<char>(code);
  return codes;
}

TEST_F(SettingsTextTest, EveryCodeReadsBackAsShown) {
  for (const char* locale : {"C.UTF-8", "C"}) {
    if (!Use(locale)) GTEST_SKIP() << "no locale " << locale;
    SCOPED_TRACE(locale);
    // The codes alone, the same framed by x so that no code sits at an end, a lone space and a
    // doubled one that touch both ends, and literal backslash-x text that must come back as four
    // bytes and not as an escape.
    for (const std::string& codes : {AllCodes(), std::string("x").append(AllCodes()).append("x"), std::string(" "), std::string("  "),
                                     std::string("\\x41")}) {
      const std::string shown = ShowSettingText(codes);
      for (const char c : shown) {
        const auto byte = static_cast<uint8_t>(c);
        EXPECT_TRUE(byte >= 0x20 && byte != 0x7F) << "a control byte shown raw";
        if (std::string(locale) == "C") {
          EXPECT_LT(byte, 0x80) << "ASCII only";
        }
      }
      EXPECT_NE(shown.front(), ' ');
      EXPECT_NE(shown.back(), ' ');
      std::string error;
      EXPECT_EQ(ReadSettingText(shown, error), codes) << shown << ": " << error;
    }
  }
}

TEST_F(SettingsTextTest, ShownAndReadInUtf8) {
  if (!Use("C.UTF-8")) GTEST_SKIP() << "no UTF-8 locale";
  EXPECT_TRUE(host::LocaleIsUtf8());
  struct Case {
    std::string codes;
    std::string shown;
  };
  // A space is escaped only at an end, so " a b " shows as "\x20a b\x20". A backslash is doubled,
  // and 01h, 7Fh and FFh become uppercase \x escapes.
  const Case shown[] = {
      {"QE.EXE", "QE.EXE"}, {"27 60", "27 60"},   {" ", "\\x20"},        {" a b ", "\\x20a b\\x20"},
      {"\\", "\\\\"},       {"\x82\xE1", "éß"},   {"\xFF", "\\xFF"},     {"\x01\x7F", "\\x01\\x7F"},
      {"", ""},             {"\xB3\xDB", "│█"},
  };
  for (const Case& c : shown) EXPECT_EQ(ShowSettingText(c.codes), c.shown) << c.shown;

  // Reading accepts more than showing produces: lowercase hex, a glyph for a control code, a raw
  // tab and a lone unescaped space.
  const Case read[] = {
      {"\x01", "☺"},  // the code page's glyph for a control code
      {"\x09", "\t"},  // a control character typed as itself
      {"A\xE9", "\\x41\\xe9"}, {"\x82", "é"}, {"\xE1", "ß"}, {" ", " "}, {"\xFA", "·"},
  };
  for (const Case& c : read) {
    std::string error;
    EXPECT_EQ(ReadSettingText(c.shown, error), c.codes) << c.shown << ": " << error;
  }
}

TEST_F(SettingsTextTest, MalformedTextIsRefusedWithAReason) {
  struct Case {
    const char* locale;
    std::string text;
    std::string reason;
  };
  const Case cases[] = {
      {"C.UTF-8", "\\", "backslash"},     {"C.UTF-8", "a\\x", "backslash"},
      {"C.UTF-8", "\\xG0", "backslash"},  {"C.UTF-8", "\\x4", "backslash"},
      {"C.UTF-8", "\\n", "backslash"},    {"C.UTF-8", "€", "U+20AC is not in code page 437"},
      {"C.UTF-8", "\xC3", "not UTF-8"},   {"C.UTF-8", "\xE9t\xE9", "not UTF-8"},
      {"C", "\xC3\xA9", "not ANSI_X3.4-1968"},
  };
  for (const Case& c : cases) {
    // GTEST_SKIP ends the whole test, so a missing locale also skips every case after it.
    if (!Use(c.locale)) GTEST_SKIP() << "no locale " << c.locale;
    std::string error;
    EXPECT_FALSE(ReadSettingText(c.text, error)) << c.text;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.text << ": " << error;
  }
}

TEST_F(SettingsTextTest, JsonStrings) {
  struct Case {
    std::string codes;
    bool utf8;
    std::string json;
  };
  const Case cases[] = {
      {"27 60", true, "\"27 60\""},
      {"a\"b\\c", true, "\"a\\\"b\\\\c\""},
      {"\x01\x1F\x7F", true, "\"\\u0001\\u001F\\u007F\""},
      {"\x82\xFF\xDB", true, "\"é\u00A0█\""},
      {"\x82\xFF\xDB", false, "\"\\u00E9\\u00A0\\u2588\""},
  };
  for (const Case& c : cases) EXPECT_EQ(JsonSettingText(c.codes, c.utf8), c.json) << c.json;
}

}  // namespace
}  // namespace rore::program
