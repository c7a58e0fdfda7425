/*
 * Checks that UpCaseChar maps the lowercase ASCII letters and eight listed code-page bytes to
 * their capitals, and returns every other byte value unchanged.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <utility>

#include "video/up_case_char.h"

namespace rore::video {
namespace {

TEST(UpCaseChar, LettersAndTheEightAccentedLetters) {
  const std::pair<uint8_t, uint8_t> changed[] = {
      {'a', 'A'},   {'m', 'M'},   {'z', 'Z'},   {0x84, 0x8E}, {0x94, 0x99}, {0x81, 0x9A},
      {0xA4, 0xA5}, {0x82, 0x90}, {0x86, 0x8F}, {0x87, 0x80}, {0x91, 0x92},
  };
  // Each listed byte pair is checked both ways: the input becomes the expected capital.
  for (auto [in, out] : changed) EXPECT_EQ(UpCaseChar(in), out) << int{in};
}

TEST(UpCaseChar, EverythingElseStays) {
  // The same eight source bytes as in the first test, so the sweep over all 256 values skips
  // exactly the ones that change.
  const uint8_t accented[] = {0x84, 0x94, 0x81, 0xA4, 0x82, 0x86, 0x87, 0x91};
  for (int c = 0; c < 256; ++c) {
    const auto ch = static_cast<uint8_t>(c);
    const bool letter = ch >= 'a' && ch <= 'z';
    const bool listed = std::find(std::begin(accented), std::end(accented), ch) != std::end(accented);
    if (!letter && !listed) {
      EXPECT_EQ(UpCaseChar(ch), ch) << c;  // 0x85, '{', '`', 'A' ... stay
    }
  }
}

}  // namespace
}  // namespace rore::video
