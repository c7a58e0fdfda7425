/*
 * Checks the code page 437 table in both directions. Listed codes must give the expected UTF-8
 * glyphs, with 00h and FFh both shown as blanks. Each code from 1 to 254 other than 20h must have
 * its own non-blank character, and Cp437FromUnicode must map that character back to the code.
 */
#include <gtest/gtest.h>

#include <set>

#include "pc/cp437.h"

namespace rore::pc {
namespace {

TEST(Cp437Test, GlyphsOfTheProgramsScreens) {
  struct Case {
    uint8_t code;
    const char* utf8;
  };
  const Case cases[] = {
      {0x00, " "},  {0xFF, " "},  {0x20, " "},  {0x41, "A"},  {0x7E, "~"},
      {0x7F, "⌂"},  {0x01, "☺"},  {0x18, "↑"},  {0x19, "↓"},  {0x10, "►"},
      {0xDA, "┌"},  {0xBF, "┐"},  {0xC0, "└"},  {0xD9, "┘"},  {0xC4, "─"},
      {0xB3, "│"},  {0xC3, "├"},  {0xB4, "┤"},  {0xD5, "╒"},  {0xB8, "╕"},
      {0xD4, "╘"},  {0xBE, "╛"},  {0xCD, "═"},  {0xB0, "░"},  {0xDB, "█"},
      {0x80, "Ç"},  {0x9E, "₧"},  {0xE1, "ß"},  {0xE6, "µ"},  {0xFA, "·"},
      {0xF9, "∙"},  {0xFE, "■"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(Cp437Utf8(c.code).view(), c.utf8);
  }
  // Cp437Utf8 works in a constant expression, and box-drawing ─ takes three UTF-8 bytes.
  static_assert(Cp437Utf8(0xC4).size == 3);
}

TEST(Cp437Test, EveryVisibleGlyphIsDistinctAndRoundTrips) {
  std::set<char32_t> seen;
  // Codes 0 and 255 are left out because both show as blanks, like 20h, so they could not be
  // distinct.
  for (int code = 1; code < 255; ++code) {
    if (code == 0x20) continue;
    EXPECT_NE(kCp437[code], U' ') << code;
    EXPECT_TRUE(seen.insert(kCp437[code]).second) << code;
    EXPECT_EQ(Cp437FromUnicode(kCp437[code]), code);
  }
  EXPECT_EQ(Cp437FromUnicode(U' '), 0x20);
  // A character the table lacks gives -1.
  EXPECT_EQ(Cp437FromUnicode(U'€'), -1);
  EXPECT_EQ(Cp437ToUtf8(std::string_view("\xDA\xC4\xBF", 3)), "┌─┐");
}

}  // namespace
}  // namespace rore::pc
