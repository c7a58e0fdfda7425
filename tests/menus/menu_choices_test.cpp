/*
 * Tests how the menu engine finds choices on the text screen and highlights them. A MenuRig writes
 * characters and attributes into video memory, and BeginRun fixes the menu rectangle. ScanMenuList
 * or ScanMenuBar then fills the run's ChoiceKeys with one hot letter per row or per bar label.
 * ListChoiceText and BarChoiceText read a choice's upper-cased text back from the screen. The
 * highlight toggles are called in pairs: the first paints and saves the cells, and the second puts
 * them back, so the screen ends as it began.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menus/menu_chars.h"
#include "menus/menu_engine.h"
#include "tests/menus/menu_rig.h"

namespace rore::menus::test {
namespace {

constexpr uint8_t kBack = 0x1F;  // the menu's colour
constexpr uint8_t kHot = 0x1E;   // a marked letter

// The cases sit on both sides of each range edge. List letters include 16 but not 15 or 32, and
// take 33..168 and 224..240. Bar letters take the same two ranges without 16. Label characters
// take 33..175 and 224..255.
TEST(CharacterSets, BoundariesOfTheThreeSets) {
  struct Case {
    uint8_t c;
    bool list, bar, label;
  };
  const Case cases[] = {
      {15, false, false, false},  {16, true, false, false},   {32, false, false, false},
      {33, true, true, true},     {'a', true, true, true},    {168, true, true, true},
      {169, false, false, true},  {175, false, false, true},  {176, false, false, false},
      {196, false, false, false}, {223, false, false, false}, {224, true, true, true},
      {240, true, true, true},    {241, false, false, true},  {255, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int{c.c});
    EXPECT_EQ(IsListLetter(c.c), c.list);
    EXPECT_EQ(IsBarLetter(c.c), c.bar);
    EXPECT_EQ(IsLabelChar(c.c), c.label);
  }
}

// One list row: its text (from column 12 of a rectangle 10..40), the offsets
// of the letters shown in another colour, and what the engine reads there.
struct ListRowCase {
  const char* name;
  std::string text;
  std::vector<int> marked;
  uint8_t hot;  // kNoChoice: the row is no choice
  std::string choice_text;
};

class ListRow : public ::testing::TestWithParam<ListRowCase> {};

// The whole rectangle width is blanked first, so only the case's text lies on the row, and each
// marked offset gets the hot colour.
TEST_P(ListRow, GivesItsHotLetterAndText) {
  const ListRowCase& c = GetParam();
  MenuRig rig;
  rig.Put(10, 6, std::string(31, ' '), kBack);
  rig.Put(12, 6, c.text, kBack);
  for (int m : c.marked) rig.SetAttr(12 + m, 6, kHot);
  // The rectangle spans columns 10..40 and rows 4..8, and only row 6 holds text.
  rig.engine.BeginRun(10, 4, 40, 8);
  const MenuEngine::ListScan scan = rig.engine.ScanMenuList();
  // Per the cases, a single marked letter is the hot letter; with no mark or two marks, the first
  // letter is. Lower-case and accented letters come back upper case, a leading pointer counts, and
  // leading box drawing is skipped.
  EXPECT_EQ(rig.engine.run().ChoiceKeys.at(6), c.hot);
  if (c.hot == kNoChoice) {
    // A row with no choice leaves first at 0, which stands for none found.
    EXPECT_EQ(scan.first, 0);
  } else {
    EXPECT_EQ(scan.first, 6);
    EXPECT_EQ(scan.last, 6);
    // The text is the first word upper-cased, with any pointer left out; "Level 2" gives LEVEL
    // even though its hot letter is the marked 2.
    EXPECT_EQ(rig.engine.ListChoiceText(6), c.choice_text);
  }
}

INSTANTIATE_TEST_SUITE_P(
    ScanMenuList, ListRow,
    ::testing::Values(
        ListRowCase{"OneColour", "Open file", {}, 'O', "OPEN"},
        ListRowCase{"OneMarkedLetter", "eXit", {1}, 'X', "EXIT"},
        ListRowCase{"FirstLetterAloneColoured", "Save", {0}, 'S', "SAVE"},
        ListRowCase{"TwoMarkedLettersKeepTheFirst", "eXiT", {1, 3}, 'E', "EXIT"},
        ListRowCase{"MarkedDigit", "Level 2", {6}, '2', "LEVEL"},
        ListRowCase{"LowerCase", "quit", {}, 'Q', "QUIT"},
        ListRowCase{"AUmlaut", std::string{kLowerAUmlaut} + "pfel", {}, 0x8E,
                    std::string{kUpperAUmlaut} + "PFEL"},
        ListRowCase{"EAcute", std::string{kLowerEAcute} + "crire", {}, 0x90,
                    std::string{kUpperEAcute} + "CRIRE"},
        ListRowCase{"Pointer", std::string{kTriangle} + " Print all", {}, 0x10, "PRINT"},
        ListRowCase{"AfterBoxDrawing", std::string(3, kHorizontalLine) + " Quit", {}, 'Q', "QUIT"},
        ListRowCase{"LineOnly", std::string(10, kHorizontalLine), {}, kNoChoice, ""},
        ListRowCase{"Blank", "", {}, kNoChoice, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ScanMenuList, FirstAndLastChoiceLeaveOutTheLastScreenRow) {
  MenuRig rig;
  rig.Put(5, 22, "Alpha", kBack);
  rig.Put(5, 23, "Beta", kBack);
  rig.Put(5, 25, "Omega", kBack);
  // The rectangle ends on row 25, the last screen row.
  rig.engine.BeginRun(1, 20, 40, 25);
  const MenuEngine::ListScan scan = rig.engine.ScanMenuList();
  EXPECT_EQ(scan.first, 22);
  EXPECT_EQ(scan.last, 23);
  // Row 25 still gets its hot letter but is left out of first and last, so last stops at 23.
  EXPECT_EQ(rig.engine.run().ChoiceKeys.at(25), 'O');  // reachable, never first or last

  MenuRig only_last;
  only_last.Put(5, 25, "Omega", kBack);
  only_last.engine.BeginRun(1, 20, 40, 25);
  // With the only choice on row 25, no first choice is found and first stays 0.
  EXPECT_EQ(only_last.engine.ScanMenuList().first, 0);
}

TEST(ScanMenuList, LooksOnlyInsideTheRectangle) {
  MenuRig rig;
  rig.Put(5, 6, "Left", kBack);     // left of the rectangle
  rig.Put(20, 7, "Inside", kBack);
  rig.Put(45, 8, "Right", kBack);   // right of it
  rig.Put(20, 9, "Below", kBack);
  // The rectangle covers columns 10..40 and rows 6..8, so text left, right or below it is not
  // scanned.
  rig.engine.BeginRun(10, 6, 40, 8);
  const MenuEngine::ListScan scan = rig.engine.ScanMenuList();
  EXPECT_EQ(scan.first, 7);
  EXPECT_EQ(scan.last, 7);
}

TEST(ListChoiceText, RunsOnIntoTheNextRowAndStopsAtTheScreenEnd) {
  MenuRig rig;
  // "Conf" ends at column 80, so the read continues at column 1 of row 11 and stops at the blank
  // after "igure", giving CONFIGURE.
  rig.Put(77, 10, "Conf", kBack);
  rig.Put(1, 11, "igure more", kBack);
  rig.Put(76, 25, "Abcde", kBack);
  // VideoBase + 4000 is the first byte after 80 × 25 two-byte cells, so a Z in the result would
  // mean the read ran past the last cell.
  rig.pc.Poke(rig.video.settings.VideoBase + 4000, 'Z');  // just past the screen
  rig.engine.BeginRun(70, 10, 80, 25);
  EXPECT_EQ(rig.engine.ListChoiceText(10), "CONFIGURE");
  EXPECT_EQ(rig.engine.ListChoiceText(25), "ABCDE");
}

TEST(ListChoiceText, LongTextStopsAfterEightyOneCharacters) {
  MenuRig rig;
  rig.Put(1, 3, std::string(80, 'a'), kBack);
  rig.Put(1, 4, std::string(80, 'b'), kBack);
  rig.engine.BeginRun(1, 3, 80, 4);
  // Two full rows of letters yield 81 characters: 80 A's, then one B.
  EXPECT_EQ(rig.engine.ListChoiceText(3), std::string(80, 'A') + "B");
}

TEST(ToggleListHighlight, PaintsTheRectangleWidthAndPutsTheCellsBack) {
  MenuRig rig;
  rig.Put(10, 6, " Open file          ", kBack);
  rig.SetAttr(11, 6, kHot);
  // This cell at column 30, just right of the rectangle, has another colour and must stay
  // untouched.
  rig.Put(30, 6, "|", 0x07);
  const std::vector<uint16_t> before = rig.Cells();
  rig.engine.BeginRun(10, 4, 29, 8);
  rig.engine.ToggleListHighlight(6);
  // Only the attributes of the rectangle's width on that row change.
  std::vector<uint16_t> expected = before;
  for (int c = 10; c <= 29; ++c) {
    // The cell index is (row − 1) × 80 + column − 1. Each cell keeps its character in the low byte
    // and takes attribute 70h in the high byte.
    uint16_t& cell = expected[5 * 80 + c - 1];
    cell = static_cast<uint16_t>((cell & 0xFF) | 0x7000);
  }
  EXPECT_EQ(rig.Cells(), expected);
  rig.engine.ToggleListHighlight(6);
  // The second toggle restores the exact saved cells, including the hot letter's own colour.
  EXPECT_EQ(rig.Cells(), before);
}

struct XorCase {
  const char* name;
  uint8_t colour;
  uint8_t highlight;
};

class DerivedHighlight : public ::testing::TestWithParam<XorCase> {};

TEST_P(DerivedHighlight, SwapsForegroundAndBackgroundOfTheFirstCell) {
  MenuRig rig;
  // MenuAttr 0 makes the engine derive the highlight from the first cell. Each expected value
  // equals that colour XOR 77h, e.g. 1Fh ^ 77h = 68h, so bits 3 and 7 are kept.
  rig.vars.MenuAttr = 0;
  rig.Put(10, 6, " Open    ", GetParam().colour);
  rig.SetAttr(11, 6, 0x4E);  // only the first cell of the bar counts
  rig.engine.BeginRun(10, 4, 18, 8);
  rig.engine.ToggleListHighlight(6);
  // All nine cells from column 10 to 18 take the one derived colour, the 4Eh cell included.
  EXPECT_EQ(rig.Attrs(6, 10, 18), std::vector<uint8_t>(9, GetParam().highlight));
}

INSTANTIATE_TEST_SUITE_P(ToggleListHighlight, DerivedHighlight,
                         ::testing::Values(XorCase{"BrightWhiteOnBlue", 0x1F, 0x68},
                                           XorCase{"GreyOnBlack", 0x07, 0x70},
                                           XorCase{"BlinkKept", 0x9E, 0xE9}),
                         [](const auto& info) { return std::string(info.param.name); });

// The bar: " File Edit Quit" on row 5 of the rectangle 10..40.
struct BarRig : MenuRig {
  // The labels fall at File 11..14, Edit 16..19 and Quit 21..24, and the blanks between them are
  // in the bar's colour.
  BarRig() {
    Put(10, 5, std::string(31, ' '), kBack);
    Put(10, 5, " File Edit Quit", kBack);
    engine.BeginRun(10, 5, 40, 5);
  }
};

TEST(ScanMenuBar, WordsInOneColourAreChoicesWithTheirFirstLetters) {
  BarRig rig;
  // ScanMenuBar returns the number of choices it found.
  ASSERT_EQ(rig.engine.ScanMenuBar(), 3);
  const MenuRun& run = rig.engine.run();
  EXPECT_EQ(run.ChoiceKeys.at(1), 'F');
  EXPECT_EQ(run.ChoiceKeys.at(2), 'E');
  EXPECT_EQ(run.ChoiceKeys.at(3), 'Q');
  // Entries past the last label hold kNoChoice.
  EXPECT_EQ(run.ChoiceKeys.at(4), kNoChoice);
  // bar[] keeps each label's first and last column.
  EXPECT_EQ(run.bar[2].start, 16);
  EXPECT_EQ(run.bar[2].end, 19);
  EXPECT_EQ(rig.engine.BarChoiceText(1), "FILE");
  EXPECT_EQ(rig.engine.BarChoiceText(2), "EDIT");
  EXPECT_EQ(rig.engine.BarChoiceText(3), "QUIT");
}

struct BarLabelCase {
  const char* name;
  std::string text;  // from column 11, after a blank in the bar's colour
  std::vector<int> marked;
  std::vector<uint8_t> hot;
  std::vector<std::string> texts;
};

class BarLabels : public ::testing::TestWithParam<BarLabelCase> {};

TEST_P(BarLabels, SplitIntoChoices) {
  const BarLabelCase& c = GetParam();
  MenuRig rig;
  rig.Put(10, 5, std::string(31, ' '), kBack);
  rig.Put(11, 5, c.text, kBack);
  for (int m : c.marked) rig.SetAttr(11 + m, 5, kHot);
  rig.engine.BeginRun(10, 5, 40, 5);
  // A blank ends a label, as does box drawing such as B3h. Label characters such as ABh and FEh
  // continue it. Two marked letters fall back to the first letter.
  ASSERT_EQ(rig.engine.ScanMenuBar(), c.hot.size());
  for (size_t i = 0; i < c.hot.size(); ++i) {
    EXPECT_EQ(rig.engine.run().ChoiceKeys.at(i + 1), c.hot[i]) << i;
    EXPECT_EQ(rig.engine.BarChoiceText(static_cast<uint16_t>(i + 1)), c.texts[i]) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    ScanMenuBar, BarLabels,
    ::testing::Values(
        BarLabelCase{"FirstLetterColoured", "File Edit", {0}, {'F', 'E'}, {"FILE", "EDIT"}},
        BarLabelCase{"InnerLetterColoured", "eXit Save", {1}, {'X', 'S'}, {"EXIT", "SAVE"}},
        BarLabelCase{"TwoColouredKeepFirst", "eXiT", {1, 3}, {'E'}, {"EXIT"}},
        BarLabelCase{"SaveAsIsTwoChoices", "Save As", {}, {'S', 'A'}, {"SAVE", "AS"}},
        BarLabelCase{"BoxDrawingEndsALabel", "File\xB3" "Edit", {}, {'F', 'E'}, {"FILE", "EDIT"}},
        BarLabelCase{"LabelCharactersGoOn", "A\xAB\xFE" "b", {}, {'A'}, {"A\xAB\xFE" "B"}},
        BarLabelCase{"LowerAndAccented", "\x84pfel \x82t\x82", {}, {0x8E, 0x90},
                     {"\x8EPFEL", "\x90T\x90"}},
        BarLabelCase{"OneLetterLabel", "A B", {0}, {'A', 'B'}, {"A", "B"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ScanMenuBar, TakesAtMostTwentyFourChoices) {
  MenuRig rig;
  std::string words;
  // Each word is one letter and a blank, 60 columns in all, inside the 80-column rectangle.
  for (int i = 0; i < 30; ++i) words += std::string(1, static_cast<char>('A' + i % 26)) + " ";
  rig.Put(1, 5, words, kBack);
  rig.engine.BeginRun(1, 5, 80, 5);
  // Of the 30 one-letter words, only the first 24 become choices, so the last one taken is X.
  EXPECT_EQ(rig.engine.ScanMenuBar(), 24);
  EXPECT_EQ(rig.engine.run().ChoiceKeys.at(24), 'X');
  EXPECT_EQ(rig.engine.BarChoiceText(24), "X");
}

TEST(ToggleBarHighlight, CoversTheLabelAndOneColumnEachSide) {
  BarRig rig;
  rig.engine.ScanMenuBar();
  const std::vector<uint16_t> before = rig.Cells();
  rig.engine.ToggleBarHighlight(2);  // Edit: columns 16..19
  std::vector<uint8_t> expected(31, kBack);
  // Edit covers 16..19, and the highlight adds one column each side, 15..20. The rest of the row
  // keeps kBack.
  for (int c = 15; c <= 20; ++c) expected[c - 10] = 0x70;
  EXPECT_EQ(rig.Attrs(5, 10, 40), expected);
  rig.engine.ToggleBarHighlight(2);
  EXPECT_EQ(rig.Cells(), before);
}

TEST(ToggleBarHighlight, StaysInsideTheRectangleAtItsEdges) {
  MenuRig rig;
  rig.Put(1, 5, std::string(80, ' '), kBack);
  rig.Put(10, 5, "File Edit Quit", kBack);
  // File starts at the rectangle's left column 10 and Quit ends at its right column 23. The
  // one-column margins at 9 and 24 would fall outside, so they are left off.
  rig.engine.BeginRun(10, 5, 23, 5);
  ASSERT_EQ(rig.engine.ScanMenuBar(), 3);
  rig.engine.ToggleBarHighlight(1);  // starts in the left column
  EXPECT_EQ(rig.Attrs(5, 9, 14), (std::vector<uint8_t>{kBack, 0x70, 0x70, 0x70, 0x70, 0x70}));
  rig.engine.ToggleBarHighlight(1);
  rig.engine.ToggleBarHighlight(3);  // ends in the right column
  EXPECT_EQ(rig.Attrs(5, 19, 24), (std::vector<uint8_t>{0x70, 0x70, 0x70, 0x70, 0x70, kBack}));
}

TEST(ToggleBarHighlight, DerivedHighlightFromTheLabel) {
  BarRig rig;
  rig.vars.MenuAttr = 0;
  rig.engine.ScanMenuBar();
  rig.engine.ToggleBarHighlight(1);
  // The derived colour is the label's 1Fh XOR 77h = 68h, across File plus one column each side.
  EXPECT_EQ(rig.Attrs(5, 10, 15), std::vector<uint8_t>(6, 0x68));
}

// A bar at the screen's first cell whose label fills the whole row: the
// highlight never reaches before the screen and SavedCells never overflows.
TEST(ToggleBarHighlight, FullWidthLabelAtTheFirstCell) {
  MenuRig rig;
  rig.Put(1, 1, std::string(80, 'W'), kBack);
  rig.Put(1, 2, "below", 0x07);
  const pc::FarPtr before_screen{0xB000, 0x7FFE};
  rig.pc.PokeWord(before_screen, 0xABCD);
  const uint32_t heap_free = rig.pc.heap().MemAvail();
  const std::vector<uint16_t> cells = rig.Cells();

  rig.engine.BeginRun(1, 1, 80, 1);
  // Advancing 2 × kSavedCellsCapacity bytes gives the word just past the saved-cells buffer, and
  // its poked value must survive both toggles.
  const pc::FarPtr past_saved = video::Advance(rig.engine.run().SavedCells, 2 * kSavedCellsCapacity);
  rig.pc.PokeWord(past_saved, 0x1234);
  ASSERT_EQ(rig.engine.ScanMenuBar(), 1);
  EXPECT_EQ(rig.engine.run().ChoiceKeys.at(1), 'W');
  EXPECT_EQ(rig.engine.BarChoiceText(1), std::string(80, 'W'));
  rig.engine.ToggleBarHighlight(1);
  // The label spans all 80 columns, and the highlight covers exactly those 80 columns.
  EXPECT_EQ(rig.Attrs(1, 1, 80), std::vector<uint8_t>(80, 0x70));
  // Whatever changes before the screen meanwhile is not put back by the removal.
  rig.pc.PokeWord(before_screen, 0x5678);
  rig.engine.ToggleBarHighlight(1);
  EXPECT_EQ(rig.Cells(), cells);
  EXPECT_EQ(rig.pc.PeekWord(before_screen), 0x5678);
  EXPECT_EQ(rig.pc.PeekWord(past_saved), 0x1234);
  rig.engine.EndRun();
  // EndRun must give back everything BeginRun took from the heap.
  EXPECT_EQ(rig.pc.heap().MemAvail(), heap_free);
}

// A label starting in column 1 of row 1 has no cell before it to compare with.
TEST(ScanMenuBar, LabelAtTheFirstCellComparesWithItsOwnColour) {
  MenuRig rig;
  rig.Put(1, 1, "eXit Open", kBack);
  // Only X is marked, so X must be the hot letter even though no cell before the label exists to
  // compare colours with.
  rig.SetAttr(2, 1, kHot);
  rig.engine.BeginRun(1, 1, 20, 1);
  ASSERT_EQ(rig.engine.ScanMenuBar(), 2);
  EXPECT_EQ(rig.engine.run().ChoiceKeys.at(1), 'X');
  EXPECT_EQ(rig.engine.run().ChoiceKeys.at(2), 'O');
}

// Without room on the PC's heap the highlight still paints and comes off.
TEST(ToggleBarHighlight, WorksWhenTheHeapIsFull) {
  BarRig rig;
  rig.engine.EndRun();
  // Allocate takes a 16-bit size, so each request is capped at FFF0h. The loop ends when an
  // allocation fails, leaving no room for SavedCells.
  while (rig.pc.heap().Allocate(static_cast<uint16_t>(std::min<uint32_t>(rig.pc.heap().MaxAvail(), 0xFFF0)))) {
  }
  rig.engine.BeginRun(10, 5, 40, 5);
  // With the heap full, BeginRun leaves SavedCells nil.
  ASSERT_TRUE(rig.engine.run().SavedCells.IsNil());
  rig.engine.ScanMenuBar();
  const std::vector<uint16_t> before = rig.Cells();
  rig.engine.ToggleBarHighlight(3);
  // Quit covers 21..24, so column 21 lies inside the highlight.
  EXPECT_EQ(rig.Attr(21, 5), 0x70);
  rig.engine.ToggleBarHighlight(3);
  EXPECT_EQ(rig.Cells(), before);
}

}  // namespace
}  // namespace rore::menus::test
