/*
 * Tests TextRows, which reads and changes the display's row count, blinking and border through the
 * console and BIOS data area while the toolkit's video layout stays fixed. The Rows fixture
 * extends the started virtual PC with a TextRows built on its video layer and console. ShowRows
 * puts the display into a chosen row count before a test, and Mark/Marked place and check one
 * screen cell that a mode switch clears. Further tests check CurrentRows against the rows byte,
 * MaxScreenRows per adapter, RowModeSwitch against a written-out rule, and the switching, blink
 * and border calls case by case.
 */
#include <gtest/gtest.h>

#include <string>

#include "pc/bios_services.h"
#include "pc/registers.h"
#include "tests/video/video_fixture.h"
#include "video/text_rows.h"

namespace rore::video::test {
namespace {

using pc::Adapter;

// The base Pc is built before `rows`, so its video layer and console exist when TextRows is
// constructed from them.
struct Rows : Pc {
  explicit Rows(Adapter adapter) : Pc(adapter), rows(video, console) {}

  // Puts the display into `n` rows: the adapter's most through the 8x8 font,
  // 28 on a VGA through its 8x14 font, any other count as a BIOS mode the
  // toolkit cannot set would report it (the rows byte alone).
  void ShowRows(uint8_t n) {
    // The started PC already shows 25 rows; the test's ASSERT on CurrentRows confirms this for
    // every case that starts at 25.
    if (n == 25) return;
    if (n == rows.MaxScreenRows()) {
      // The 8x8 flag is removed first and then added, so a mode that already has it keeps only one
      // copy. This gives 43 rows on an EGA and 50 on a VGA.
      const uint16_t base = console.LastMode() & ~pc::Console::kFont8x8;
      console.TextMode(base | pc::Console::kFont8x8);
    } else if (n == 28) {
      // A BIOS character-generator call that loads the 8x14 font; on a VGA the tests then expect
      // CurrentRows to read 28.
      pc::Registers font;
      font.ax = pc::bios::video::Ax(pc::bios::video::kCharacterGenerator, pc::bios::video::kLoadFont8x14);
      machine.Intr(pc::bios::kVideoInt, font);
    } else {
      // Only the rows-minus-one byte changes, with no mode switch. For example, n = 43 on a VGA
      // (most 50) writes 42, and CurrentRows then reads 43.
      machine.Poke(pc::bda::At(pc::bda::kRowsMinusOne), n - 1);
    }
  }
  // A mark on the screen that a mode switch clears.
  void Mark() { machine.PokeWord(video.CellAddress(40, 10), 0x4E2A); }
  // Marked reads the same cell that Mark writes, worked out straight from VideoBase: column 40,
  // row 10, 1-based, so (10 - 1) * 160 + (40 - 1) * 2. This shows that CellAddress takes the
  // column first.
  bool Marked() const { return machine.PeekWord(Advance(video.settings.VideoBase, 9 * 160 + 39 * 2)) == 0x4E2A; }

  TextRows rows;
};

TEST(CurrentRows, FromTheBiosRowsByte) {
  // Bytes 24, 27, 42 and 49 read as one more. Byte 0 and byte 25 (which would be 26 rows) both
  // read as 25.
  const std::pair<uint8_t, uint8_t> cases[] = {{0, 25}, {24, 25}, {25, 25}, {27, 28}, {42, 43}, {49, 50}};
  Rows r(Adapter::kVgaColor);
  for (auto [byte, rows] : cases) {
    r.machine.Poke(pc::bda::At(pc::bda::kRowsMinusOne), byte);
    EXPECT_EQ(r.rows.CurrentRows(), rows) << int{byte};
  }
}

TEST(MaxScreenRows, ByAdapterClass) {
  // MDA, Hercules and CGA stay at 25; EGA reaches 43; VGA and MCGA reach 50.
  const std::pair<Adapter, uint8_t> cases[] = {
      {Adapter::kMda, 25},      {Adapter::kHercules, 25}, {Adapter::kCga, 25},
      {Adapter::kEgaColor, 43}, {Adapter::kEgaMono, 43},  {Adapter::kVgaColor, 50},
      {Adapter::kVgaMono, 50},  {Adapter::kMcgaColor, 50}};
  for (auto [adapter, max] : cases) {
    Rows r(adapter);
    EXPECT_EQ(r.rows.MaxScreenRows(), max) << static_cast<int>(adapter);
  }
}

// The table read as a rule, entry by entry and for every combination
// outside it.
TEST(RowModeTable, AgreesWithItsRule) {
  // The table's size is fixed at 35 entries, while the loops check all 2 * 4 * 3 * 5 = 120
  // combinations, most of which must give 0.
  EXPECT_EQ(RowModeTable.size(), 35u);
  for (int tall = 0; tall <= 1; ++tall) {
    for (uint8_t current : {25, 28, 43, 50}) {
      for (uint8_t max : {25, 43, 50}) {
        for (uint8_t code : {25, 43, 50, 60, 66}) {
          uint8_t want = 0;
          // No switch happens when the adapter's most is 25, when the current count is 28, when
          // the current count is above the most, or for code 60. A tall request with code 25 also
          // gives none.
          const bool valid = max != 25 && current != 28 && current <= max && code != 60 &&
                             !(tall && code == 25);
          if (valid) {
            // Code 25 goes back to 25 unless the display already shows 25, where 0 means no
            // switch.
            if (code == 25) {
              want = current == 25 ? 0 : 25;
            } else if (current == 25) {
              want = max;
            } else if (current == 43 && max == 50 && code != 43) {
              want = 50;
            }
          }
          EXPECT_EQ(RowModeSwitch(tall, current, max, code), want)
              << tall << " " << int{current} << " " << int{max} << " " << int{code};
        }
      }
    }
  }
}

// One switching case: the state shown before, the two arguments to AdjustScreenRows, the rows
// shown after, and whether a switch, which clears the screen, took place.
struct AdjustCase {
  std::string name;
  Adapter adapter;
  uint8_t rows_before;
  uint8_t bottom_row;
  uint8_t row_code;
  uint8_t rows_after;  // as the display shows them
  bool switched;
};

class AdjustScreenRowsTest : public ::testing::TestWithParam<AdjustCase> {};

TEST_P(AdjustScreenRowsTest, SwitchesByTheTable) {
  const AdjustCase& c = GetParam();
  Rows r(c.adapter);
  r.ShowRows(c.rows_before);
  ASSERT_EQ(r.rows.CurrentRows(), c.rows_before);
  // A narrowed window must be reset to the full 80 by rows_after screen by any switch.
  r.console.Window(3, 3, 10, 10);
  r.Mark();
  r.rows.AdjustScreenRows(c.bottom_row, c.row_code);
  EXPECT_EQ(r.rows.CurrentRows(), c.rows_after);
  EXPECT_EQ(r.Marked(), !c.switched) << "a switch clears the screen";
  if (c.switched) {
    EXPECT_EQ(r.machine.ActiveScreen().rows, c.rows_after);
    EXPECT_EQ(r.console.WindowRight(), 80);
    EXPECT_EQ(r.console.WindowBottom(), c.rows_after);
    EXPECT_EQ(r.console.LastMode() & pc::Console::kFont8x8,
              c.rows_after > 25 ? pc::Console::kFont8x8 : 0);
  }
  // The toolkit's geometry stays.
  EXPECT_EQ(r.video.settings.ScreenRows, 25);
  EXPECT_EQ(r.video.settings.RowBytes, 160);
}

// The cases follow RowModeSwitch. For example, EgaMono25TallCode43To43 starts at 25 with most 43,
// so the switch goes to 43, and Vga43Code43Keeps is the table's "current 43, code 43" entry that
// gives 0.
INSTANTIATE_TEST_SUITE_P(
    Profiles, AdjustScreenRowsTest,
    ::testing::Values(
        // keep
        AdjustCase{"Vga25Code25Keeps", Adapter::kVgaColor, 25, 25, 25, 25, false},
        AdjustCase{"Vga50Code66Keeps", Adapter::kVgaColor, 50, 25, 66, 50, false},
        AdjustCase{"Ega43TallCode50Keeps", Adapter::kEgaColor, 43, 43, 50, 43, false},
        AdjustCase{"Vga43Code43Keeps", Adapter::kVgaColor, 43, 25, 43, 43, false},
        AdjustCase{"TallNeverTo25", Adapter::kVgaColor, 50, 50, 25, 50, false},
        AdjustCase{"Vga28MatchesNothing", Adapter::kVgaColor, 28, 25, 25, 28, false},
        // to 25
        AdjustCase{"Vga50Code25To25", Adapter::kVgaColor, 50, 25, 25, 25, true},
        AdjustCase{"Ega43Code25To25", Adapter::kEgaColor, 43, 25, 25, 25, true},
        AdjustCase{"Vga43Code25To25", Adapter::kVgaColor, 43, 25, 25, 25, true},
        // to 43
        AdjustCase{"Ega25Code50To43", Adapter::kEgaColor, 25, 25, 50, 43, true},
        AdjustCase{"EgaMono25TallCode43To43", Adapter::kEgaMono, 25, 43, 43, 43, true},
        // to 50
        AdjustCase{"Vga25Code43To50", Adapter::kVgaColor, 25, 25, 43, 50, true},
        AdjustCase{"Vga43Code66To50", Adapter::kVgaColor, 43, 43, 66, 50, true},
        AdjustCase{"VgaMono25TallCode50To50", Adapter::kVgaMono, 25, 50, 50, 50, true}),
    [](const auto& info) { return info.param.name; });

// The most for these adapters is 25, so no combination of bottom row and code may switch. The
// mark, the last mode and the 25 rows all stay.
TEST(AdjustScreenRows, NothingEverSwitchesOnMdaHerculesOrCga) {
  for (Adapter a : {Adapter::kMda, Adapter::kHercules, Adapter::kCga}) {
    for (uint8_t bottom : {25, 43, 50}) {
      for (uint8_t code : {25, 43, 50, 60, 66}) {
        Rows r(a);
        r.Mark();
        const uint16_t mode = r.console.LastMode();
        r.rows.AdjustScreenRows(bottom, code);
        EXPECT_TRUE(r.Marked());
        EXPECT_EQ(r.console.LastMode(), mode);
        EXPECT_EQ(r.machine.ActiveScreen().rows, 25);
      }
    }
  }
}

// The MCGA loads the 8x8 font without recalculating the rows: a switch to
// its 50 rows sets the mode again and leaves 25 rows.
TEST(AdjustScreenRows, McgaStaysAt25Rows) {
  for (Adapter a : {Adapter::kMcgaColor, Adapter::kMcgaMono}) {
    Rows r(a);
    r.Mark();
    // By the table, 25 rows with code 50 on a 50-row adapter switches: the mark is cleared, yet
    // the rows read afterwards stay 25.
    r.rows.AdjustScreenRows(50, 50);
    EXPECT_FALSE(r.Marked());
    EXPECT_EQ(r.rows.CurrentRows(), 25);
    EXPECT_EQ(r.machine.ActiveScreen().rows, 25);
    EXPECT_EQ(r.console.WindowBottom(), 25);
    EXPECT_EQ(r.video.settings.VideoBase.segment, pc::kMonoSegment);
    EXPECT_EQ(r.video.settings.VideoBase.offset, 0x8000);  // B800:0000, mono display or not
  }
}

// Asking for 43 on a monochrome VGA adds the 8x8 flag to the mono mode, and the display then shows
// 50 rows, not 43. Asking for 25 removes the flag again.
TEST(SetScreenRows, KeepsTheBaseModeOfTheLastModeSet) {
  Rows r(Adapter::kVgaMono);
  r.rows.SetScreenRows(43);
  EXPECT_EQ(r.console.LastMode(), pc::Console::kMono | pc::Console::kFont8x8);
  EXPECT_EQ(r.machine.ActiveScreen().rows, 50);
  r.rows.SetScreenRows(25);
  EXPECT_EQ(r.console.LastMode(), pc::Console::kMono);
  r.Mark();
  // A count of 0 changes nothing: no mode set and no clear.
  r.rows.SetScreenRows(0);
  EXPECT_TRUE(r.Marked());
  EXPECT_EQ(r.machine.ActiveScreen().rows, 25);
}

// Case for one SetBlink call: the adapter, the value passed, and whether blinking is on
// afterwards.
struct BlinkCase {
  Adapter adapter;
  uint8_t mode_value;
  bool blink_after;
};

// Blinking is on at start on every adapter; the test switches it off, then
// on again where the adapter class allows.
TEST(SetBlink, ByAdapterClass) {
  // Value 9 switches blinking off everywhere except on the VGAs. Value 41 turns it on again on
  // MDA, CGA and EGA, and on the EGA 8 does too.
  const BlinkCase cases[] = {
      {Adapter::kMda, 9, false},        {Adapter::kMda, 41, true},
      {Adapter::kHercules, 9, false},   {Adapter::kCga, 9, false},
      {Adapter::kCga, 41, true},        {Adapter::kEgaColor, 9, false},
      {Adapter::kEgaColor, 41, true},   {Adapter::kEgaColor, 8, true},
      {Adapter::kMcgaColor, 9, false},  {Adapter::kVgaColor, 9, true},
      {Adapter::kVgaMono, 9, true},
  };
  for (const BlinkCase& c : cases) {
    Rows r(c.adapter);
    ASSERT_TRUE(r.machine.ActiveScreen().blink);
    // Cases whose value is not 9 first switch blinking off with 9, so the expected true shows that
    // it was switched back on.
    if (c.mode_value != 9) r.rows.SetBlink(9);
    r.rows.SetBlink(c.mode_value);
    EXPECT_EQ(r.machine.ActiveScreen().blink, c.blink_after)
        << static_cast<int>(c.adapter) << " " << int{c.mode_value};
  }
}

// On the CGA the value passed is stored in the BIOS mode-control byte; on the VGA that byte is
// left as it was.
TEST(SetBlink, WritesTheModeValueToTheModeControlPort) {
  Rows cga(Adapter::kCga);
  cga.rows.SetBlink(9);
  EXPECT_EQ(cga.machine.Peek(pc::bda::At(pc::bda::kModeControl)), 0x09);
  Rows vga(Adapter::kVgaColor);
  const uint8_t before = vga.machine.Peek(pc::bda::At(pc::bda::kModeControl));
  vga.rows.SetBlink(9);
  EXPECT_EQ(vga.machine.Peek(pc::bda::At(pc::bda::kModeControl)), before);
}

// Case for one SetBorderColor call: the colour and screen kind passed, the border afterwards, and
// the attribute expected on row 1.
struct BorderCase {
  std::string name;
  Adapter adapter;
  uint8_t colour;
  uint8_t screen_kind;
  uint8_t border_after;
  int row1_attr;  // -1: row 1 untouched
};

class SetBorderColorTest : public ::testing::TestWithParam<BorderCase> {};

// The screen is painted with a varied pattern so that any change outside row 1 shows up in the
// 4000-byte comparison.
TEST_P(SetBorderColorTest, SetsBorderAndFillsRowOneOfTheTwentyFourRowScreen) {
  const BorderCase& c = GetParam();
  Rows r(c.adapter);
  r.Paint(13);
  const auto screen = r.Bytes(r.video.settings.VideoBase, 4000);
  r.rows.SetBorderColor(c.colour, c.screen_kind);
  EXPECT_EQ(r.machine.ActiveScreen().border, c.border_after);
  auto expect = screen;
  if (c.row1_attr >= 0) {
    for (int col = 0; col < 80; ++col) {
      expect[col * 2] = ' ';
      expect[col * 2 + 1] = static_cast<uint8_t>(c.row1_attr);
    }
  }
  EXPECT_EQ(r.Bytes(r.video.settings.VideoBase, 4000), expect);
}

// A colour above 15 becomes 20 → 4 for the border, yet row 1 still gets C0h. EGA and MDA keep
// border 0 but still fill row 1 with 07h. A screen kind other than 1 leaves row 1 alone.
INSTANTIATE_TEST_SUITE_P(
    Adapters, SetBorderColorTest,
    ::testing::Values(BorderCase{"VgaRed", Adapter::kVgaColor, 4, 1, 4, 0x40},
                      BorderCase{"VgaBrightKeepsBit7", Adapter::kVgaColor, 12, 1, 12, 0xC0},
                      BorderCase{"VgaColourAbove15", Adapter::kVgaColor, 20, 1, 4, 0xC0},
                      BorderCase{"VgaOtherKindLeavesRow1", Adapter::kVgaColor, 4, 2, 4, -1},
                      BorderCase{"Mcga", Adapter::kMcgaColor, 1, 1, 1, 0x10},
                      BorderCase{"Cga", Adapter::kCga, 15, 1, 15, 0xF0},
                      BorderCase{"EgaLeavesBorder", Adapter::kEgaColor, 4, 1, 0, 0x07},
                      BorderCase{"Mda", Adapter::kMda, 4, 1, 0, 0x07},
                      BorderCase{"HerculesOtherKind", Adapter::kHercules, 4, 0, 0, -1}),
    [](const auto& info) { return info.param.name; });

// One retrace wait for each of the 80 cells filled on row 1.
TEST(SetBorderColor, WaitsForTheRetraceOnCga) {
  Rows r(Adapter::kCga);
  const uint64_t before = r.machine.RetraceReads();
  r.rows.SetBorderColor(2, 1);
  EXPECT_EQ(r.machine.RetraceReads() - before, 80u);
}

}  // namespace
}  // namespace rore::video::test
