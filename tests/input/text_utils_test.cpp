/*
 * Checks two string helpers. PadRight cuts or fills text to an exact width with a chosen fill
 * character. UpperCaseString changes a string in place. Each case is judged by the part of the
 * text kept and the tail added after it.
 */
#include "input/text_utils.h"

#include <gtest/gtest.h>

#include <string>

namespace rore::input {
namespace {

struct PadCase {
  size_t length;
  uint8_t width;
  std::string expected_tail;  // what follows the kept part of the text
  size_t kept;                // characters of the text that stay
};

TEST(PadRight, BringsTextToExactWidth) {
  // Longer text is cut at the width (80 becomes 75), and shorter text is filled (59 + 16 = 75).
  // Width 0 gives an empty string whatever the length.
  const PadCase cases[] = {
      {59, 75, std::string(16, ' '), 59},
      {80, 75, "", 75},
      {0, 75, std::string(75, ' '), 0},
      {75, 75, "", 75},
      {10, 0, "", 0},
  };
  for (const PadCase& c : cases) {
    std::string text;
    // The text cycles through A..Z, so a lost or shifted character shows up in the kept part.
    for (size_t i = 0; i < c.length; ++i) text.push_back(static_cast<char>('A' + i % 26));
    const std::string padded = PadRight(text, ' ', c.width);
    SCOPED_TRACE(testing::Message() << "length " << c.length << " width " << int{c.width});
    ASSERT_EQ(padded.size(), c.width);
    EXPECT_EQ(padded.substr(0, c.kept), text.substr(0, c.kept));
    EXPECT_EQ(padded.substr(c.kept), c.expected_tail);
  }
}

TEST(PadRight, UsesTheFillCharacter) {
  EXPECT_EQ(PadRight("ab", '.', 5), "ab...");
  EXPECT_EQ(PadRight("", '\xB1', 3), "\xB1\xB1\xB1");
}

TEST(UpperCaseString, ChangesOnlyAsciiLetters) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"qe.exe", "QE.EXE"},
      {"az09.AZ", "AZ09.AZ"},
      {"`{@[", "`{@["},                    // neighbours of the letter ranges
      {"\x81\x84\xA4z", "\x81\x84\xA4Z"},  // accented letters of code page 437 stay
      {"", ""},
  };
  for (const auto& c : cases) {
    std::string text = c.in;
    // Only a..z change. Bytes above 7Fh and the ASCII neighbours of both letter ranges stay as
    // they are.
    UpperCaseString(text);
    EXPECT_EQ(text, c.out) << c.in;
  }
}

}  // namespace
}  // namespace rore::input
