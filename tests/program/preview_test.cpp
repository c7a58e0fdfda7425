// The display preview end to end: the mock-up of the reader's screen in the
// chosen colours, and what it does to the settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>

#include "program/config_record.h"
#include "tests/program/program_fixture.h"

namespace rore::program::testing {
namespace {

// `text` written over `line` (which starts in column `line_col`) from column `col`.
// (Copied in place: GCC 12 at -O3 reports a false -Wrestrict in
// std::string::replace.)
std::string Over(std::string line, int line_col, int col, std::string_view text) {
  // Turns the screen column into a string index. For example, `Over(kTitle, 2, 41, "127")` gives
  // `at` = 39 and fills string positions 39-41, which are screen columns 41-43, the area the test
  // later checks for attribute 0x3E.
  const size_t at = static_cast<size_t>(col - line_col);
  // Pads with spaces only when the text runs past the end. Otherwise the length stays put, so the
  // 78-character lines stay 78.
  if (line.size() < at + text.size()) line.resize(at + text.size(), ' ');
  std::copy(text.begin(), text.end(), line.begin() + static_cast<std::ptrdiff_t>(at));
  return line;
}

// Each line covers screen columns 2-79. The blank runs are where `Over` later writes the values
// the preview shows.
const std::string kTitle = "  \xF0The Tovar Lister 2.0\xF0     Top Line:" + std::string(14, ' ') +
                           "Total Lines:" + std::string(14, ' ');
const std::string kFile = "   File:" + std::string(44, ' ') + "Print Mode:" + std::string(15, ' ');
const std::string kStatus =
    "\xC3\xF9\xF9\x18\x19\xF9< Normal Status Color >J:Jump\xF9\xF9"
    "Esc:Quit\xF9\xF9\xF9\xF9\xF9\xF9\xF9\xB3"
    "Case: \xB3Print: \xB3\xF9" "F1:Help\xF9\xB4";

class PreviewTest : public ProgramTest {};

TEST_F(PreviewTest, PaintsTheDefaultColours) {
  // `Text(row, 2, 79)` yields 78 characters, so a mis-sized constant would fail every comparison
  // below for the wrong reason.
  ASSERT_EQ(kTitle.size(), 78u);
  ASSERT_EQ(kFile.size(), 78u);
  ASSERT_EQ(kStatus.size(), 78u);
  Type({pc::key::kF5});
  // Marks the key wait with the preview on screen. The pause after Esc lets the preview go before
  // End arrives.
  const size_t shown = Mark();
  Type({pc::key::kEsc});
  Pause(1000);
  Type({pc::key::kEnd});
  Run();
  const Snapshot& s = At(shown);

  EXPECT_EQ(s.Text(2, 2, 79), Over(Over(kTitle, 2, 41, "127"), 2, 68, "3252")) << s.Dump();
  EXPECT_EQ(s.Text(3, 2, 79), Over(Over(kFile, 2, 11, "FileName"), 2, 68, "NORMAL    "));
  // Only single cells are overwritten here: "S" at column 60 and "p" at column 68.
  EXPECT_EQ(s.Text(12, 2, 79), Over(Over(kStatus, 2, 60, "S"), 2, 68, "p"));
  EXPECT_EQ(s.Text(11, 2, 79), " Error Warning Color" + std::string(7, ' ') + " Message Color" +
                                   std::string(12, ' ') + " Blinking Status Color   ");

  // Bounds are inclusive columns and rows, with the attribute byte every cell must carry.
  struct Area { int left, top, right, bottom; uint8_t attr; };
  for (const Area& a : {Area{2, 2, 40, 2, 0x30}, {41, 2, 43, 2, 0x3E}, {44, 2, 67, 2, 0x30},
                        {68, 2, 71, 2, 0x3E}, {72, 2, 79, 2, 0x30},
                        {2, 3, 10, 3, 0x30}, {11, 3, 18, 3, 0x3E}, {19, 3, 67, 3, 0x30},
                        {68, 3, 77, 3, 0x3E}, {78, 3, 79, 3, 0x30},
                        {2, 12, 59, 12, 0x30}, {60, 12, 60, 12, 0x3E}, {61, 12, 67, 12, 0x30},
                        {68, 12, 68, 12, 0x3E}, {69, 12, 79, 12, 0x30},
                        {2, 11, 28, 11, 0x4F}, {29, 11, 54, 11, 0x3F}, {55, 11, 79, 11, 0xB0},
                        {3, 4, 40, 6, 0x02}, {3, 8, 40, 10, 0x02}, {3, 7, 3, 7, 0x02},
                        {39, 7, 40, 7, 0x02}, {4, 7, 38, 7, 0x1F}, {41, 4, 78, 10, 0x17},
                        // The frame of "display" and its shadow below it.
                        {1, 4, 1, 10, 0x0F}, {80, 4, 80, 10, 0x0F}, {3, 14, 80, 14, 0x08}}) {
    // Stops at the first cell that differs, so the message names only the area, not the cell.
    EXPECT_TRUE(s.AllAttr(a.left, a.top, a.right, a.bottom, a.attr))
        << a.left << "," << a.top << "-" << a.right << "," << a.bottom;
  }
  EXPECT_EQ(s.Text(5, 3, 41), "    Normal Text Color" + std::string(17, ' ') + " ");
  EXPECT_EQ(s.Text(5, 41, 78), "        Help Screen Text Color" + std::string(8, ' '));
  EXPECT_EQ(s.Text(7, 4, 38), " Highlighted Found Text: Find/Next ");
  // Joins one cell from each side of the frame: row 4 column 1 and row 10 column 80.
  EXPECT_EQ(s.Text(4, 1, 1) + s.Text(10, 80, 80), "EE");
  EXPECT_EQ(s.Text(1, 30, 50), "SCREEN COLORS EXAMPLE");
}

TEST_F(PreviewTest, LeavesTheSettingsAloneWhenNothingChanged) {
  ConfigRecord r = DefaultConfigRecord();
  r.EditorName = "qe.exe";  // the form shows it upper-cased, the edited copy keeps it
  WriteSettings(r);
  Type({pc::key::kF5, pc::key::kEsc});
  Pause(1000);
  // From row 3, eight Downs pass 4-9, skip the heading on row 10 and land on row 12, the editor
  // name row.
  for (int i = 0; i < 8; ++i) Type({pc::key::kDown});
  Type({pc::key::kEnter});
  const size_t editing = Mark();
  Type({pc::key::kEsc, pc::key::kEnd});
  const ProgramResult result = Run();

  EXPECT_EQ(At(editing).Text(12, 39, 44), "QE.EXE") << "the edit starts from the form's copy";
  // The file still holds the lower-case name, so nothing was written back.
  EXPECT_EQ(ReadFile("TLSET.CFG"), Bytes(r));
  EXPECT_EQ(result.exit_code, 0);
}

TEST_F(PreviewTest, AfterAChangeItPaintsTheEditedColours) {
  for (int i = 0; i < 7; ++i) Type({pc::key::kDown});
  Type({pc::key::kEnter});  // row 11, HelpColor
  TypeText("113\r");
  Type({pc::key::kUp, pc::key::kEnter});  // row 9, FoundTextColor
  TypeText("5\r");
  Type({pc::key::kF5});
  const size_t shown = Mark();
  Type({pc::key::kEsc});
  Pause(1000);
  // The 'n' answers the save prompt, so the changes stay off the disk.
  Type({pc::key::kEnd, 'n'});
  Run();

  const Snapshot& s = At(shown);
  // 113 replaces the default 0x17 across the help area, and 5 replaces 0x1F on the found-text
  // line.
  EXPECT_TRUE(s.AllAttr(41, 4, 78, 10, 113));
  EXPECT_TRUE(s.AllAttr(4, 7, 38, 7, 5));
  EXPECT_TRUE(s.AllAttr(2, 2, 40, 2, 0x30));
}

}  // namespace
}  // namespace rore::program::testing
