/*
 * Checks how PC screen attributes, cursor shapes and code page 437 glyphs become terminal output,
 * and how the colours a terminal reports are planned into colour pairs. StyleFor turns an
 * attribute byte into a CellStyle for a colour depth, a monochrome flag and a blink mode;
 * CursorLookFor turns a cursor shape word into a look. PlanColors picks a ColorPlan from the
 * terminal's colour and pair counts, and PairTable then hands out pair numbers under that plan.
 * Most tests are tables of cases, each passed through the function under test and compared member
 * by member.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cwchar>
#include <set>
#include <string>
#include <utility>

#include "pc/cp437.h"
#include "hosts/terminal/terminal_style.h"

namespace rore::host {
namespace {

constexpr auto k16 = ColorDepth::kSixteen;
constexpr auto k8 = ColorDepth::kEight;
constexpr auto kNone = ColorDepth::kNone;

// ANSI colour numbers.
constexpr int kBlack = 0, kRed = 1, kYellow = 3, kBlue = 4, kCyan = 6, kGrey = 7;
// Mode 7's bright grey shows as ANSI 15, the same number as bright white.
constexpr int kBrightCyan = 14, kBrightWhite = 15, kBrightGrey = 15;

// One attribute case: its label for SCOPED_TRACE, the byte, whether the screen is monochrome,
// whether bit 7 blinks (true) or brightens the background (false), the depth, and the style
// expected.
struct StyleCase {
  const char* what;
  uint8_t attr;
  bool monochrome;
  bool blink_mode;
  ColorDepth depth;
  CellStyle expected;
};

CellStyle Style(int fg, int bg) { return CellStyle{fg, bg}; }
// Sets all five flags, so any flag a case leaves out is expected false.
CellStyle With(CellStyle s, bool bold, bool blink = false, bool underline = false, bool reverse = false,
               bool invisible = false) {
  s.bold = bold, s.blink = blink, s.underline = underline, s.reverse = reverse, s.invisible = invisible;
  return s;
}

// Traced for 46h: foreground 6 (PC brown) becomes ANSI 3, and background 4 (PC red) becomes ANSI
// 1, giving Style(kYellow, kRed).
TEST(TerminalStyleTest, AttributesAsTerminalStyles) {
  const StyleCase cases[] = {
      // Colour: PC order becomes ANSI order (blue 1 <-> red 4, cyan 3 <-> brown 6).
      {"help line 70h", 0x70, false, true, k16, Style(kBlack, kGrey)},
      {"save box 4Fh", 0x4F, false, true, k16, Style(kBrightWhite, kRed)},
      {"found text 1Fh", 0x1F, false, true, k16, Style(kBrightWhite, kBlue)},
      {"70 = 46h", 0x46, false, true, k16, Style(kYellow, kRed)},
      {"frame 0Bh", 0x0B, false, true, k16, Style(kBrightCyan, kBlack)},
      {"header 30h", 0x30, false, true, k16, Style(kBlack, kCyan)},
      // Bit 7 by the blink mode.
      {"B0h blinks", 0xB0, false, true, k16, With(Style(kBlack, kCyan), false, true)},
      {"B0h bright background", 0xB0, false, false, k16, Style(kBlack, kCyan + 8)},
      {"88h bright background", 0x88, false, false, k16, Style(8, 8)},
      // Eight colours: bright foreground is bold, bright background is lost.
      {"0Bh in 8", 0x0B, false, true, k8, With(Style(kCyan, kBlack), true)},
      {"4Fh in 8", 0x4F, false, true, k8, With(Style(kGrey, kRed), true)},
      {"B0h in 8 no blink", 0xB0, false, false, k8, Style(kBlack, kCyan)},
      {"B0h in 8 blink", 0xB0, false, true, k8, With(Style(kBlack, kCyan), false, true)},
      // No colours: intensity bold, light backgrounds reverse.
      {"70h no colours", 0x70, false, true, kNone, With(Style(-1, -1), false, false, false, true)},
      {"0Fh no colours", 0x0F, false, true, kNone, With(Style(-1, -1), true)},
      // Mode 7.
      {"mono 07h normal", 0x07, true, true, k16, Style(kGrey, kBlack)},
      {"mono 0Fh bright", 0x0F, true, true, k16, Style(kBrightGrey, kBlack)},
      {"mono 0Fh bright in 8", 0x0F, true, true, k8, With(Style(kGrey, kBlack), true)},
      {"mono 01h underline", 0x01, true, true, k16, With(Style(kGrey, kBlack), false, false, true)},
      {"mono 09h bright underline", 0x09, true, true, k16, With(Style(kBrightGrey, kBlack), false, false, true)},
      {"mono 70h reverse", 0x70, true, true, k16, Style(kBlack, kGrey)},
      {"mono 70h reverse, no colours", 0x70, true, true, kNone, With(Style(-1, -1), false, false, false, true)},
      {"mono F0h blinking reverse", 0xF0, true, true, k16, With(Style(kBlack, kGrey), false, true)},
      {"mono F0h bright reverse", 0xF0, true, false, k16, Style(kBlack, kBrightGrey)},
      {"mono 87h blinks", 0x87, true, true, k16, With(Style(kGrey, kBlack), false, true)},
      {"mono 02h is normal", 0x02, true, true, k16, Style(kGrey, kBlack)},
      {"mono 1Fh bright (colour background ignored)", 0x1F, true, true, k16, Style(kBrightGrey, kBlack)},
      {"mono 00h invisible", 0x00, true, true, k16, With(Style(kBlack, kBlack), false, false, false, false, true)},
      {"mono 08h invisible", 0x08, true, true, k16, With(Style(kBlack, kBlack), false, false, false, false, true)},
      {"mono 80h invisible", 0x80, true, true, k16, With(Style(kBlack, kBlack), false, false, false, false, true)},
      {"mono 88h invisible", 0x88, true, false, k16, With(Style(kBlack, kBlack), false, false, false, false, true)},
  };
  // Each member is compared on its own, so a failure names the member as well as the traced case.
  for (const StyleCase& c : cases) {
    SCOPED_TRACE(c.what);
    const CellStyle got = StyleFor(c.attr, c.monochrome, c.blink_mode, c.depth);
    EXPECT_EQ(got.fg, c.expected.fg);
    EXPECT_EQ(got.bg, c.expected.bg);
    EXPECT_EQ(got.bold, c.expected.bold);
    EXPECT_EQ(got.blink, c.expected.blink);
    EXPECT_EQ(got.underline, c.expected.underline);
    EXPECT_EQ(got.reverse, c.expected.reverse);
    EXPECT_EQ(got.invisible, c.expected.invisible);
  }
}

// Checks all 256 bytes in both blink modes rather than a sample.
TEST(TerminalStyleTest, EveryColourAttributeStaysInTheSixteenColours) {
  for (int attr = 0; attr < 256; ++attr) {
    for (const bool blink : {false, true}) {
      const CellStyle s16 = StyleFor(static_cast<uint8_t>(attr), false, blink, k16);
      EXPECT_EQ(s16.fg, AnsiColor(attr & 0x0F)) << attr;
      // Traced for B0h with blink mode off: bits 4-6 give 3 and bit 7 adds 8, making 11;
      // AnsiColor(11) is 14, the kCyan + 8 of the table above.
      EXPECT_EQ(s16.bg, AnsiColor(((attr >> 4) & 7) | (!blink && (attr & 0x80) ? 8 : 0))) << attr;
      const CellStyle s8 = StyleFor(static_cast<uint8_t>(attr), false, blink, k8);
      // With eight colours, every result stays below 8 whatever the intensity bits.
      EXPECT_LT(s8.fg, 8) << attr;
      EXPECT_LT(s8.bg, 8) << attr;
    }
  }
  // The swap is its own inverse and keeps intensity.
  for (uint8_t c = 0; c < 16; ++c) EXPECT_EQ(AnsiColor(static_cast<uint8_t>(AnsiColor(c))), c);
  // PC blue 1 becomes ANSI blue 4; light red 12 (8 + 4) becomes 9 (8 + 1), keeping its intensity
  // bit.
  EXPECT_EQ(AnsiColor(1), 4);
  EXPECT_EQ(AnsiColor(12), 9);
}

// As the cases show, bit 5 of the high byte hides the cursor whatever its lines; a start line of 0
// or 2 gives a block, and one next to the end line gives the normal look.
TEST(TerminalStyleTest, CursorShapes) {
  struct Case {
    uint16_t shape;
    CursorLook look;
  };
  const Case cases[] = {
      {0x2000, CursorLook::kHidden},  // CursorOff
      {0x2607, CursorLook::kHidden},  // bit 5 hides whatever the lines
      {0x0606, CursorLook::kNormal},  // CursorOn
      {0x0607, CursorLook::kNormal},  // overwrite, colour
      {0x0C0C, CursorLook::kNormal},  // CursorOn, mono
      {0x0B0C, CursorLook::kNormal},  // overwrite, mono
      {0x0207, CursorLook::kBlock},   // insert, colour
      {0x020C, CursorLook::kBlock},   // insert, mono
      {0x0007, CursorLook::kBlock},
  };
  // The shape is printed in hex so a failure can be read as start and end lines.
  for (const Case& c : cases) EXPECT_EQ(CursorLookFor(c.shape), c.look) << std::hex << c.shape;
}

// The terminal's grid stays aligned only when every glyph takes one cell, and
// no byte of the screen may reach the terminal as a control character.
TEST(TerminalStyleTest, EveryCodePageGlyphIsOnePrintableCell) {
  // wcwidth depends on LC_CTYPE, so the test stops here if no UTF-8 locale exists.
  ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  for (int code = 0; code < 256; ++code) {
    const char32_t glyph = pc::kCp437[code];
    // C0 controls, DEL and the C1 controls 80h-9Fh are all rejected.
    EXPECT_FALSE(glyph < 0x20 || (glyph >= 0x7F && glyph < 0xA0)) << code;
    EXPECT_EQ(wcwidth(static_cast<wchar_t>(glyph)), 1) << code;
  }
  // Returns to the C locale a program starts in, so later tests see the usual character type
  // rules.
  std::setlocale(LC_CTYPE, "C");
}

// Pairs never run out: the plan takes the most colours for which every
// combination of foreground and background has a pair of its own.
TEST(TerminalStyleTest, TheColourPlanFitsTheTerminalsPairs) {
  struct Case {
    int colors, pairs;
    ColorPlan plan;
  };
  // Sixteen colours need 16 x 16 = 256 combinations: with exactly 256 pairs, pair 0 has to serve
  // one of them, and a 257th pair lets pair 0 stay as the default. 16/64 falls back to 8 x 8 = 64.
  const Case cases[] = {
      {256, 65536, {ColorDepth::kSixteen, true}},  // xterm-256color, tmux-256color
      {16, 257, {ColorDepth::kSixteen, true}},
      {16, 256, {ColorDepth::kSixteen, false}},    // xterm-16color: pair 0 is one of the 256
      {8, 64, {ColorDepth::kEight, false}},        // xterm, linux: pair 0 is one of the 64
      {16, 64, {ColorDepth::kEight, false}},
      {8, 65, {ColorDepth::kEight, true}},
      {8, 63, {ColorDepth::kNone, false}},         // too few pairs: attributes only
      {0, 0, {ColorDepth::kNone, false}},          // vt100
  };
  for (const Case& c : cases) EXPECT_EQ(PlanColors(c.colors, c.pairs), c.plan) << c.colors << "/" << c.pairs;
}

TEST(TerminalStyleTest, EveryCombinationGetsItsOwnPairWithinTheTerminalsCount) {
  for (const auto& [colors, pairs] : {std::pair{8, 64}, {16, 256}, {256, 65536}}) {
    SCOPED_TRACE(std::to_string(colors) + "/" + std::to_string(pairs));
    const ColorPlan plan = PlanColors(colors, pairs);
    // The number of colours on each side of a pair under the chosen plan.
    const int count = plan.depth == ColorDepth::kSixteen ? 16 : 8;
    PairTable table(plan);
    // Every pair number handed out, so a repeated number shows up as a failed insert.
    std::set<int> seen;
    // Bright white on blue first, white on black last, as a screen might ask.
    for (int fg = count - 1; fg >= 0; --fg) {
      for (int bg = 0; bg < count; ++bg) {
        const PairTable::Pair pair = table.For(fg, bg);
        EXPECT_TRUE(seen.insert(pair.number).second) << fg << " on " << bg;
        EXPECT_LT(pair.number, pairs);
        // A number is fresh the first time it is handed out and must then be set up; pair 0 never
        // is.
        EXPECT_EQ(pair.fresh, pair.number != 0) << "pair 0 is never set up";
        // Asking again returns the same number, no longer fresh.
        EXPECT_EQ(table.For(fg, bg).number, pair.number);
        EXPECT_FALSE(table.For(fg, bg).fresh);
      }
    }
    // Traced for 8/64: default_pair is false, so white on black takes pair 0; at 256/65536, pair 0
    // is left free.
    EXPECT_EQ(table.For(7, 0).number == 0, !plan.default_pair) << "white on black";
    // The no-colour style (-1, -1) always uses pair 0.
    EXPECT_EQ(table.For(-1, -1).number, 0);
  }
}

}  // namespace
}  // namespace rore::host
