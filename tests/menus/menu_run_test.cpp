/*
 * Drives MenuEngine::RunScreenMenu on a fresh virtual PC per case: a rig draws a list or bar with
 * Put, snapshots the screen, queues keys on the scripted host and runs the menu over a rectangle.
 * Results are read back from MenuVars as an Outcome, and the screen is compared with the snapshot
 * with only the selected choice's cells expected lit. Lambdas installed as MenuStepProc and
 * MenuHotKeyProc record what the engine exposes between keys, such as the cursor shape, MenuAttr
 * or the choice number. Others set MenuExit or MenuPending to steer the run. StepsLeft tells how
 * much of the queued input the engine read.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "menus/menu_engine.h"
#include "pc/bios_data_area.h"
#include "pc/bios_services.h"
#include "pc/key_codes.h"
#include "tests/menus/menu_rig.h"

namespace rore::menus::test {
namespace {

namespace key = pc::key;

// Background attribute of the drawn menus. kHot colours a single hot letter, and kLit is the
// highlight expected while MenuAttr keeps its starting value.
constexpr uint8_t kBack = 0x1F;
constexpr uint8_t kHot = 0x1E;
constexpr uint8_t kLit = 0x70;

// How a menu ended, as the application reads it.
struct Outcome {
  // Fields mirror MenuKey, MenuChoice, MenuChoiceNumber, MenuChoiceKey and MenuChoiceText in that
  // order, so cases write an outcome as a braced list. The defaulted == lets EXPECT_EQ compare
  // whole outcomes.
  uint8_t key = 0;
  int16_t choice = 0;
  uint16_t number = 0;
  uint8_t hot = 0;
  std::string text;
  friend bool operator==(const Outcome&, const Outcome&) = default;
  // Printed in gtest failure messages; the uint8_t fields go through int so they print as numbers,
  // not characters.
  friend std::ostream& operator<<(std::ostream& os, const Outcome& o) {
    return os << "key=" << int{o.key} << " choice=" << o.choice << " number=" << o.number
              << " hot=" << int{o.hot} << " text=" << o.text;
  }
};

Outcome Got(const MenuVars& v) {
  return {v.MenuKey, v.MenuChoice, v.MenuChoiceNumber, v.MenuChoiceKey, v.MenuChoiceText};
}

// The cells of `before` with the attributes of columns from..to of `row` lit.
std::vector<uint16_t> Lit(std::vector<uint16_t> cells, int row, int from, int to) {
  // Cells are row-major, 80 per row and 1-based, so row 4 column 10 is index 3*80+9 = 249. Each
  // cell keeps its character in the low byte and gets kLit in the high byte. The vector is taken
  // by value, so the caller's snapshot is untouched.
  for (int c = from; c <= to; ++c) {
    uint16_t& cell = cells[(row - 1) * 80 + c - 1];
    cell = static_cast<uint16_t>((cell & 0xFF) | (kLit << 8));
  }
  return cells;
}

// A list in the rectangle 10,3 - 30,10:
//   row 3 "Open file" O (1)   row 4 "Save", S coloured (2)   row 5 a line
//   row 6 "Print" (3)         row 7 "eXit", X coloured (4)   row 8 "Quit" (5)
//   row 9 "Options" (6)       row 10 empty
struct ListRig : MenuRig {
  // Rows 3..10 are blanked across columns 10..30 first. Save's S and eXit's X are the only kHot
  // cells, and row 5 is a rule, leaving choices on rows 3, 4, 6, 7, 8 and 9. The snapshot is taken
  // after drawing, so it holds those attributes.
  explicit ListRig(pc::Profile profile = {}) : MenuRig(profile) {
    for (int r = 3; r <= 10; ++r) Put(10, r, std::string(21, ' '), kBack);
    Put(11, 3, "Open file", kBack);
    Put(11, 4, "Save", kBack);
    SetAttr(11, 4, kHot);
    Put(11, 5, std::string(10, kHorizontalLine), kBack);
    Put(11, 6, "Print", kBack);
    Put(11, 7, "eXit", kBack);
    SetAttr(12, 7, kHot);
    Put(11, 8, "Quit", kBack);
    Put(11, 9, "Options", kBack);
    before = Cells();
  }
  // The full eight-row drawn rectangle, which the engine runs as a list.
  void RunList() { Run(10, 3, 30, 10); }
  std::vector<uint16_t> before;
};

// A bar on row 12, columns 20..45: " File Edit Quit Find", choices 1..4.
struct BarRig : MenuRig {
  // The leading space puts File at 21..24, Edit at 26..29, Quit at 31..34 and Find at 36..39;
  // columns 40..45 stay blank.
  explicit BarRig(pc::Profile profile = {}) : MenuRig(profile) {
    Put(20, 12, std::string(26, ' '), kBack);
    Put(20, 12, " File Edit Quit Find", kBack);
    before = Cells();
  }
  void RunBar() { Run(20, 12, 45, 12); }
  std::vector<uint16_t> before;
};

// Lit columns of bar choice n run from the space before its word to the space after it, so
// neighbours share a column. Row 0 is unused, since choices count from 1.
constexpr int kBarLit[5][2] = {{0, 0}, {20, 25}, {25, 30}, {30, 35}, {35, 40}};

// One keyboard run. Only the list test uses side_exit and only the bar test uses bar_exit.
struct RunCase {
  const char* name;
  std::vector<uint16_t> keys;
  std::string text_keys;  // typed after `keys`
  int16_t start_choice;
  bool side_exit;
  bool bar_exit;
  Outcome expected;
  int lit;  // list: the row left highlighted; bar: the choice; 0 for none
};

// Raw keys come first, then each character of text_keys through KeyForChar, so "z\r" types z and
// then the Enter that UnknownLetterWaits expects.
std::vector<uint16_t> Script(const RunCase& c) {
  std::vector<uint16_t> out = c.keys;
  for (char ch : c.text_keys) out.push_back(host::ScriptedHost::KeyForChar(ch));
  return out;
}

class ListRun : public ::testing::TestWithParam<RunCase> {};

// MenuChoice and MenuSideExit are set and the keys queued before the run, so the engine finds them
// waiting. Afterwards MenuPending must be cleared and every key read.
TEST_P(ListRun, EndsWithTheOutcome) {
  const RunCase& c = GetParam();
  ListRig rig;
  rig.vars.MenuChoice = c.start_choice;
  rig.vars.MenuSideExit = c.side_exit;
  for (uint16_t k : Script(c)) rig.host.Type(k);
  rig.RunList();
  EXPECT_EQ(Got(rig.vars), c.expected);
  EXPECT_EQ(rig.host.StepsLeft(), 0u);
  EXPECT_FALSE(rig.vars.MenuPending);
  // The selected row stays highlighted; everything else is as before.
  EXPECT_EQ(rig.Cells(), c.lit ? Lit(rig.before, c.lit, 10, 30) : rig.before);
}

// MenuChoiceKey reads a blank after a run that selects nothing, as in the Esc cases.
const uint8_t kBlank = ' ';

// Moves skip the rule on row 5 and wrap at both ends. A hot letter ends the run with its
// upper-case letter as MenuKey, and of two choices starting with O the upper one wins. Esc leaves
// MenuChoice at its start although Down moved the highlight, clears the number and lights nothing.
// Left and Right report 19 and 4, the low bytes of kCtrlS and kCtrlD, which leave even with
// MenuSideExit false.
INSTANTIATE_TEST_SUITE_P(
    Keys, ListRun,
    ::testing::Values(
        RunCase{"Enter", {key::kEnter}, "", 1, true, true, {13, 1, 1, 'O', "OPEN"}, 3},
        RunCase{"DownEnter", {key::kDown, key::kEnter}, "", 1, true, true, {13, 2, 2, 'S', "SAVE"}, 4},
        RunCase{"DownSkipsTheLine", {key::kDown, key::kDown, key::kEnter}, "", 1, true, true,
                {13, 3, 3, 'P', "PRINT"}, 6},
        RunCase{"UpWrapsToTheLast", {key::kUp, key::kEnter}, "", 1, true, true,
                {13, 6, 6, 'O', "OPTIONS"}, 9},
        RunCase{"DownWrapsToTheFirst", {key::kDown, key::kEnter}, "", 6, true, true,
                {13, 1, 1, 'O', "OPEN"}, 3},
        RunCase{"UpAcrossTheLine", {key::kUp, key::kEnter}, "", 3, true, true, {13, 2, 2, 'S', "SAVE"}, 4},
        RunCase{"SpaceMovesDown", {key::kSpace, key::kEnter}, "", 1, true, true, {13, 2, 2, 'S', "SAVE"}, 4},
        RunCase{"TabMovesDown", {key::kTab, key::kTab, key::kEnter}, "", 1, true, true,
                {13, 3, 3, 'P', "PRINT"}, 6},
        RunCase{"ShiftTabMovesUp", {key::kShiftTab, key::kEnter}, "", 2, true, true,
                {13, 1, 1, 'O', "OPEN"}, 3},
        RunCase{"HotLetter", {}, "p", 1, true, true, {'P', 3, 3, 'P', "PRINT"}, 6},
        RunCase{"MarkedHotLetter", {}, "x", 1, true, true, {'X', 4, 4, 'X', "EXIT"}, 7},
        RunCase{"SameHotLetterTakesTheUpper", {key::kDown}, "o", 1, true, true,
                {'O', 1, 1, 'O', "OPEN"}, 3},
        RunCase{"UnknownLetterWaits", {}, "z\r", 1, true, true, {13, 1, 1, 'O', "OPEN"}, 3},
        RunCase{"Esc", {key::kDown, key::kEsc}, "", 2, true, true, {27, 2, 0, kBlank, ""}, 0},
        RunCase{"LeftLeaves", {key::kDown, key::kLeft}, "", 1, true, true, {19, 2, 2, 'S', "SAVE"}, 4},
        RunCase{"RightLeaves", {key::kRight}, "", 1, true, true, {4, 1, 1, 'O', "OPEN"}, 3},
        RunCase{"LeftIgnoredWithoutSideExit", {key::kLeft, key::kEnter}, "", 1, false, true,
                {13, 1, 1, 'O', "OPEN"}, 3},
        RunCase{"CtrlSLeavesWithoutSideExit", {key::kDown, keys::kCtrlS}, "", 1, false, true,
                {19, 2, 2, 'S', "SAVE"}, 4},
        RunCase{"CtrlDLeavesWithoutSideExit", {keys::kCtrlD}, "", 1, false, true, {4, 1, 1, 'O', "OPEN"}, 3},
        RunCase{"PgDnIgnored", {key::kPgDn, key::kEnter}, "", 1, true, true, {13, 1, 1, 'O', "OPEN"}, 3},
        RunCase{"Char254DoesNothing", {keys::Alt(254), key::kEnter}, "", 1, true, true,
                {13, 1, 1, 'O', "OPEN"}, 3},
        RunCase{"Char255DoesNothing", {keys::Alt(255), key::kEnter}, "", 1, true, true,
                {13, 1, 1, 'O', "OPEN"}, 3},
        // Character 1 marks rows without a choice; typing it selects none of them.
        RunCase{"CtrlASelectsNoEmptyRow", {keys::kCtrlA, key::kEnter}, "", 2, true, true,
                {13, 2, 2, 'S', "SAVE"}, 4}),
    [](const auto& info) { return std::string(info.param.name); });

class BarRun : public ::testing::TestWithParam<RunCase> {};

// As ListRun, but MenuBarExit comes from the case and the lit span from kBarLit on row 12.
TEST_P(BarRun, EndsWithTheOutcome) {
  const RunCase& c = GetParam();
  BarRig rig;
  rig.vars.MenuChoice = c.start_choice;
  rig.vars.MenuBarExit = c.bar_exit;
  for (uint16_t k : Script(c)) rig.host.Type(k);
  rig.RunBar();
  EXPECT_EQ(Got(rig.vars), c.expected);
  EXPECT_EQ(rig.host.StepsLeft(), 0u);
  EXPECT_EQ(rig.Cells(), c.lit ? Lit(rig.before, 12, kBarLit[c.lit][0], kBarLit[c.lit][1]) : rig.before);
}

// In a bar Left and Right move and wrap, and of two choices starting with F the left one wins. Up,
// Down, PgUp, PgDn, Home and End report 5, 24, 18, 3, 1 and 26, the low bytes of kCtrlE, kCtrlX,
// kCtrlR, kCtrlC, kCtrlA and kCtrlZ. kCtrlE and kCtrlZ leave even with MenuBarExit false. In
// UpLeaves MenuChoice stays 1 while the number and the lit choice follow the highlight to 2.
INSTANTIATE_TEST_SUITE_P(
    Keys, BarRun,
    ::testing::Values(
        RunCase{"Enter", {key::kEnter}, "", 1, true, true, {13, 1, 1, 'F', "FILE"}, 1},
        RunCase{"RightEnter", {key::kRight, key::kEnter}, "", 1, true, true, {13, 2, 2, 'E', "EDIT"}, 2},
        RunCase{"LeftWrapsToTheLast", {key::kLeft, key::kEnter}, "", 1, true, true,
                {13, 4, 4, 'F', "FIND"}, 4},
        RunCase{"RightWrapsToTheFirst", {key::kRight, key::kEnter}, "", 4, true, true,
                {13, 1, 1, 'F', "FILE"}, 1},
        RunCase{"SpaceMovesRight", {key::kSpace, key::kEnter}, "", 1, true, true, {13, 2, 2, 'E', "EDIT"}, 2},
        RunCase{"TabMovesRight", {key::kTab, key::kEnter}, "", 1, true, true, {13, 2, 2, 'E', "EDIT"}, 2},
        RunCase{"ShiftTabMovesLeft", {key::kShiftTab, key::kEnter}, "", 3, true, true,
                {13, 2, 2, 'E', "EDIT"}, 2},
        RunCase{"HotLetter", {}, "q", 1, true, true, {'Q', 3, 3, 'Q', "QUIT"}, 3},
        RunCase{"SameHotLetterTakesTheLeft", {key::kRight}, "f", 1, true, true, {'F', 1, 1, 'F', "FILE"}, 1},
        RunCase{"Esc", {key::kRight, key::kEsc}, "", 3, true, true, {27, 3, 0, kBlank, ""}, 0},
        // Leaving by a bar exit does not write MenuChoice.
        RunCase{"UpLeaves", {key::kRight, key::kUp}, "", 1, true, true, {5, 1, 2, 'E', "EDIT"}, 2},
        RunCase{"DownLeaves", {key::kDown}, "", 2, true, true, {24, 2, 2, 'E', "EDIT"}, 2},
        RunCase{"PgUpLeaves", {key::kPgUp}, "", 3, true, true, {18, 3, 3, 'Q', "QUIT"}, 3},
        RunCase{"PgDnLeaves", {key::kLeft, key::kPgDn}, "", 1, true, true, {3, 1, 4, 'F', "FIND"}, 4},
        RunCase{"HomeLeaves", {key::kHome}, "", 1, true, true, {1, 1, 1, 'F', "FILE"}, 1},
        RunCase{"EndLeaves", {key::kEnd}, "", 1, true, true, {26, 1, 1, 'F', "FILE"}, 1},
        RunCase{"UpIgnoredWithoutBarExit", {key::kUp, key::kEnter}, "", 1, true, false,
                {13, 1, 1, 'F', "FILE"}, 1},
        RunCase{"CtrlELeavesWithoutBarExit", {key::kRight, keys::kCtrlE}, "", 1, true, false,
                {5, 1, 2, 'E', "EDIT"}, 2},
        RunCase{"CtrlZLeavesWithoutBarExit", {keys::kCtrlZ}, "", 1, true, false, {26, 1, 1, 'F', "FILE"}, 1},
        RunCase{"Char255DoesNothing", {keys::Alt(255), key::kEnter}, "", 2, true, true,
                {13, 2, 2, 'E', "EDIT"}, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// The starting choice comes from MenuChoice; seen through the first step call.
struct StartCase {
  // first_number is MenuChoiceNumber as the first MenuStepProc call sees it, after the first
  // highlight. choice_after_esc is MenuChoice once Esc has ended the run.
  const char* name;
  bool list;
  int16_t choice;
  uint16_t first_number;
  int16_t choice_after_esc;
};

class StartingChoice : public ::testing::TestWithParam<StartCase> {};

// Both rigs are built, each over its own machine, and rig refers to the one the case uses. A
// first_number of 0 marks it as not yet captured, so later hook calls leave it alone.
TEST_P(StartingChoice, FollowsMenuChoice) {
  const StartCase& c = GetParam();
  ListRig list;
  BarRig bar;
  MenuRig& rig = c.list ? static_cast<MenuRig&>(list) : bar;
  rig.vars.MenuChoice = c.choice;
  uint16_t first_number = 0;
  rig.vars.MenuStepProc = [&] {
    if (first_number == 0) first_number = rig.vars.MenuChoiceNumber;
  };
  rig.host.Type(key::kEsc);
  if (c.list) {
    list.RunList();
  } else {
    bar.RunBar();
  }
  EXPECT_EQ(first_number, c.first_number);
  EXPECT_EQ(rig.vars.MenuChoice, c.choice_after_esc);
}

// Zero and negative starts highlight choice 1 and survive Esc unchanged. A start past the last
// choice highlights the last one: 6 in the list, 4 in the bar. In the list 8 is kept after Esc.
INSTANTIATE_TEST_SUITE_P(
    RunScreenMenu, StartingChoice,
    ::testing::Values(StartCase{"ListZero", true, 0, 1, 0}, StartCase{"ListNegative", true, -3, 1, -3},
                      StartCase{"ListInRange", true, 3, 3, 3},
                      StartCase{"ListBeyondTheChoices", true, 8, 6, 8},
                      // Above the last choice's row (9) the variable is lowered to it.
                      StartCase{"ListBeyondTheLastRow", true, 12, 6, 9},
                      StartCase{"BarZero", false, 0, 1, 0}, StartCase{"BarInRange", false, 2, 2, 2},
                      StartCase{"BarBeyondTheChoices", false, 9, 4, 9}),
    [](const auto& info) { return std::string(info.param.name); });

// One row high is a bar, even with a single choice; more rows a list.
struct StyleCase {
  // Top and bottom rows of a rectangle spanning columns 20..45, and the columns expected lit on
  // row 12, the only row with text.
  const char* name;
  int top, bottom;
  int lit_from, lit_to;
};

class StyleByRectangle : public ::testing::TestWithParam<StyleCase> {};

// Only " Save" is drawn. In a bar Right wraps back to Save and Enter selects it, so both keys are
// read and 20..25 is lit. In a list Right leaves at once, lighting 20..45 and leaving Enter
// unread.
TEST_P(StyleByRectangle, PicksBarOrList) {
  const StyleCase& c = GetParam();
  MenuRig rig;
  rig.Put(20, 12, std::string(26, ' '), kBack);
  rig.Put(20, 12, " Save", kBack);
  const std::vector<uint16_t> before = rig.Cells();
  rig.host.Type(key::kRight);  // a bar moves (and wraps to itself), a list leaves
  rig.host.Type(key::kEnter);
  rig.Run(20, c.top, 45, c.bottom);
  EXPECT_EQ(rig.Cells(), Lit(before, 12, c.lit_from, c.lit_to));
  EXPECT_EQ(rig.host.StepsLeft(), c.top == c.bottom ? 0u : 1u);
}

INSTANTIATE_TEST_SUITE_P(RunScreenMenu, StyleByRectangle,
                         ::testing::Values(StyleCase{"OneRowIsABar", 12, 12, 20, 25},
                                           StyleCase{"TwoRowsAreAList", 12, 13, 20, 45},
                                           StyleCase{"ManyRowsAreAList", 2, 20, 20, 45}),
                         [](const auto& info) { return std::string(info.param.name); });

// A choice on the screen's last row is reached with Down, but Up from the
// first choice wraps to the last choice above it.
TEST(RunScreenMenu, ChoiceOnTheLastScreenRow) {
  struct Case {
    std::vector<uint16_t> keys;
    Outcome expected;
  };
  // Choices sit on rows 22, 23 and 25 of a rectangle reaching the screen's last row, with row 24
  // blank. Up from Alpha lands on Beta, two Downs reach Omega, and a third wraps to Alpha. Each
  // case gets a fresh rig.
  const Case cases[] = {
      {{key::kUp, key::kEnter}, {13, 2, 2, 'B', "BETA"}},
      {{key::kDown, key::kDown, key::kEnter}, {13, 3, 3, 'O', "OMEGA"}},
      {{key::kDown, key::kDown, key::kDown, key::kEnter}, {13, 1, 1, 'A', "ALPHA"}},
  };
  for (const Case& c : cases) {
    MenuRig rig;
    rig.Put(5, 22, "Alpha", kBack);
    rig.Put(5, 23, "Beta", kBack);
    rig.Put(5, 25, "Omega", kBack);
    for (uint16_t k : c.keys) rig.host.Type(k);
    rig.Run(1, 20, 40, 25);
    EXPECT_EQ(Got(rig.vars), c.expected);
  }
}

// Alt(0x82) types the lower-case é alone. It selects the third row, reporting the upper-case form
// as MenuKey and MenuChoiceKey and upper-casing the text. The second Run on the same rig shows ä
// reaching choice 2.
TEST(RunScreenMenu, AccentedHotLetterSelects) {
  MenuRig rig;
  rig.Put(10, 4, "Open", kBack);
  rig.Put(10, 5, std::string{kLowerAUmlaut} + "ndern", kBack);
  rig.Put(10, 6, std::string{kLowerEAcute} + "diter", kBack);
  rig.host.Type(keys::Alt(0x82));
  rig.Run(10, 4, 30, 6);
  EXPECT_EQ(Got(rig.vars), (Outcome{0x90, 3, 3, 0x90, std::string{kUpperEAcute} + "DITER"}));
  rig.host.Type(keys::Alt(0x84));
  rig.Run(10, 4, 30, 6);
  EXPECT_EQ(rig.vars.MenuChoiceNumber, 2);
}

// Without MenuPending set, nothing is drawn and MenuKey stays 0.
TEST(RunScreenMenu, NotPendingDoesNothing) {
  ListRig rig;
  rig.engine.RunScreenMenu(10, 3, 30, 10);  // MenuPending is false
  EXPECT_EQ(rig.Cells(), rig.before);
  EXPECT_EQ(rig.vars.MenuKey, 0);
}

// A blank screen offers no choice and no key is read. MenuChoice keeps 4, the number, key and text
// are cleared, the cursor shape is untouched and MenuPending is still cleared.
TEST(RunScreenMenu, ListWithoutChoiceClearsTheStatusOnly) {
  MenuRig rig;
  rig.vars.MenuChoice = 4;
  rig.vars.MenuChoiceNumber = 4;
  rig.vars.MenuChoiceKey = 'Q';
  rig.vars.MenuChoiceText = "QUIT";
  const uint16_t cursor = rig.pc.PeekWord(pc::bda::At(pc::bda::kCursorShape));
  rig.Run(10, 3, 30, 10);  // no key is read: the script is empty
  EXPECT_EQ(Got(rig.vars), (Outcome{0, 4, 0, kBlank, ""}));
  EXPECT_EQ(rig.pc.PeekWord(pc::bda::At(pc::bda::kCursorShape)), cursor);
  EXPECT_FALSE(rig.vars.MenuPending);
}

// A one-row rectangle of rule characters is a bar with no choice. Every status variable, MenuKey
// included, keeps its earlier value.
TEST(RunScreenMenu, BarWithoutChoiceLeavesTheStatus) {
  MenuRig rig;
  rig.Put(1, 12, std::string(80, kHorizontalLine), kBack);
  rig.vars.MenuChoice = 4;
  rig.vars.MenuChoiceNumber = 4;
  rig.vars.MenuChoiceKey = 'Q';
  rig.vars.MenuChoiceText = "QUIT";
  rig.vars.MenuKey = 13;
  rig.Run(1, 12, 80, 12);
  EXPECT_EQ(Got(rig.vars), (Outcome{13, 4, 4, 'Q', "QUIT"}));
  EXPECT_FALSE(rig.vars.MenuPending);
}

// Row 30 lies below the 25 screen rows and columns 90..120 right of the 80 columns; neither run
// changes a cell.
TEST(RunScreenMenu, RectangleOffTheScreenFindsNoChoice) {
  ListRig rig;
  rig.Run(10, 30, 30, 30);  // a bar below the last row
  rig.Run(90, 3, 120, 10);  // a list right of the screen
  EXPECT_EQ(rig.Cells(), rig.before);
}

// The step hook samples the cursor shape in the BIOS data area mid-run; after the run the original
// shape is back.
TEST(RunScreenMenu, CursorHiddenDuringTheMenuAndRestoredAfter) {
  ListRig rig;
  const uint16_t shape = rig.pc.PeekWord(pc::bda::At(pc::bda::kCursorShape));
  uint16_t during = 0;
  rig.vars.MenuStepProc = [&] { during = rig.pc.PeekWord(pc::bda::At(pc::bda::kCursorShape)); };
  rig.host.Type(key::kEnter);
  rig.RunList();
  EXPECT_EQ(during, kHiddenCursor);
  EXPECT_EQ(rig.pc.PeekWord(pc::bda::At(pc::bda::kCursorShape)), shape);
}

// A list hides the cursor again after its first MenuStepProc, a bar after
// each MenuHotKeyProc: what each step hook finds shows which.
TEST(RunScreenMenu, CursorHiddenAgainAfterHooksByStyle) {
  // Each step hook records whether the cursor is hidden and then shows it with the BIOS
  // set-cursor-shape call (0607h), as the hot key hook also does. A later true therefore means the
  // engine hid it again. The list sees true, true, false over three step calls; the bar sees true,
  // false, true.
  for (const bool list_style : {true, false}) {
    SCOPED_TRACE(list_style ? "list" : "bar");
    ListRig list;
    BarRig bar;
    MenuRig& rig = list_style ? static_cast<MenuRig&>(list) : bar;
    const auto show_cursor = [&] {
      pc::Registers r;
      r.set_ah(pc::bios::video::kSetCursorShape);
      r.cx = 0x0607;
      rig.pc.Intr(pc::bios::kVideoInt, r);
    };
    std::vector<bool> hidden_at_step;
    // MenuHotKeys matches scan codes: 0x3B is kF1's high byte.
    rig.vars.MenuHotKeys = std::string{char(0x3B)};  // F1
    rig.vars.MenuStepProc = [&] {
      hidden_at_step.push_back(rig.pc.PeekWord(pc::bda::At(pc::bda::kCursorShape)) == kHiddenCursor);
      show_cursor();
    };
    rig.vars.MenuHotKeyProc = show_cursor;
    rig.host.Type(keys::kF1);
    rig.host.Type(list_style ? key::kDown : key::kRight);
    rig.host.Type(key::kEsc);
    if (list_style) {
      list.RunList();
    } else {
      bar.RunBar();
    }
    const std::vector<bool> expected =
        list_style ? std::vector<bool>{true, true, false} : std::vector<bool>{true, false, true};
    EXPECT_EQ(hidden_at_step, expected);
  }
}

// With MenuAttr 0 the engine picks the highlight itself. Quit's row 8 ends with 0x68 across all 21
// columns, and row 3 keeps kBack.
TEST(RunScreenMenu, DerivedHighlightStaysOnTheSelection) {
  ListRig rig;
  rig.vars.MenuAttr = 0;
  rig.host.TypeText("q");
  rig.RunList();
  EXPECT_EQ(rig.Attrs(8, 10, 30), std::vector<uint8_t>(21, 0x68));
  EXPECT_EQ(rig.Attrs(3, 10, 30), std::vector<uint8_t>(21, kBack));
}

// The step hook's 0x4E is not used for the highlight, and MenuAttr reads kLit again after the run.
TEST(RunScreenMenu, HooksCannotChangeMenuAttr) {
  ListRig rig;
  rig.vars.MenuStepProc = [&] { rig.vars.MenuAttr = 0x4E; };
  rig.host.Type(key::kDown);
  rig.host.Type(key::kEnter);
  rig.RunList();
  EXPECT_EQ(rig.vars.MenuAttr, kLit);
  EXPECT_EQ(rig.Cells(), Lit(rig.before, 4, 10, 30));
}

// MenuStepProc calls per style: after the first highlight; in a list after
// keys that select nothing, in a bar after every key but an accepted Esc;
// after a selection that writes MenuChoice.
struct StepCase {
  // One run's keys and the number of MenuStepProc calls it makes.
  const char* name;
  bool list;
  std::vector<uint16_t> keys;
  int calls;
};

class StepProcCalls : public ::testing::TestWithParam<StepCase> {};

TEST_P(StepProcCalls, Count) {
  const StepCase& c = GetParam();
  ListRig list;
  BarRig bar;
  MenuRig& rig = c.list ? static_cast<MenuRig&>(list) : bar;
  int calls = 0;
  rig.vars.MenuStepProc = [&] { ++calls; };
  for (uint16_t k : c.keys) rig.host.Type(k);
  if (c.list) {
    list.RunList();
  } else {
    bar.RunBar();
  }
  EXPECT_EQ(calls, c.calls);
}

// Letter keys as the host types them, computed once for the key vectors below.
const uint16_t kP = host::ScriptedHost::KeyForChar('p');
const uint16_t kQ = host::ScriptedHost::KeyForChar('q');
const uint16_t kZ = host::ScriptedHost::KeyForChar('z');

// Esc alone gives only the first call. In a list, Down or the unknown z each add one, and a side
// exit counts its selection call. In a bar every read key adds one, so BarEnter has three. BarExit
// has two, since a bar exit writes no MenuChoice.
INSTANTIATE_TEST_SUITE_P(
    RunScreenMenu, StepProcCalls,
    ::testing::Values(StepCase{"ListEnter", true, {key::kEnter}, 2},
                      StepCase{"ListDownEnter", true, {key::kDown, key::kEnter}, 3},
                      StepCase{"ListHotLetter", true, {kP}, 2},
                      StepCase{"ListUnknownLetterEnter", true, {kZ, key::kEnter}, 3},
                      StepCase{"ListSideExit", true, {key::kLeft}, 2},
                      StepCase{"ListEsc", true, {key::kEsc}, 1},
                      StepCase{"ListDownEsc", true, {key::kDown, key::kEsc}, 2},
                      StepCase{"BarEnter", false, {key::kEnter}, 3},
                      StepCase{"BarRightEnter", false, {key::kRight, key::kEnter}, 4},
                      StepCase{"BarHotLetter", false, {kQ}, 3},
                      StepCase{"BarExit", false, {key::kUp}, 2},
                      StepCase{"BarEsc", false, {key::kEsc}, 1},
                      StepCase{"BarRightEsc", false, {key::kRight, key::kEsc}, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// An extended hot key ends the menu only when MenuHotKeyProc sets MenuExit.
struct HotKeyCase {
  // Outcomes differ by style because, with exits off, Down moves only the list and Right only the
  // bar.
  const char* name;
  bool list;
  Outcome expected;
};

class ExtendedHotKey : public ::testing::TestWithParam<HotKeyCase> {};

// Keys are F1, Down, Right, F1, F2. The hook checks MenuHotKeyHit on each call and sets MenuExit
// on the second, so the run ends on the second F1. MenuKey is 0x3B and the highlighted choice is
// selected, while F2 stays queued. Clearing both exit flags keeps Down and Right from leaving.
TEST_P(ExtendedHotKey, EndsWhenTheHookSetsMenuExit) {
  const HotKeyCase& c = GetParam();
  ListRig list;
  BarRig bar;
  MenuRig& rig = c.list ? static_cast<MenuRig&>(list) : bar;
  rig.vars.MenuHotKeys = std::string{char(0x3B)};  // F1
  int hook_calls = 0;
  rig.vars.MenuHotKeyProc = [&] {
    EXPECT_TRUE(rig.vars.MenuHotKeyHit);
    if (++hook_calls == 2) rig.vars.MenuExit = true;
  };
  rig.host.Type(keys::kF1);
  rig.host.Type(key::kDown);
  rig.host.Type(key::kRight);
  rig.host.Type(keys::kF1);
  rig.host.Type(keys::kF2);  // never read
  if (c.list) {
    list.vars.MenuBarExit = false;
    list.vars.MenuSideExit = false;
    list.RunList();
  } else {
    bar.vars.MenuBarExit = false;
    bar.RunBar();
  }
  EXPECT_EQ(hook_calls, 2);
  EXPECT_EQ(Got(rig.vars), c.expected);
  EXPECT_TRUE(rig.vars.MenuHotKeyHit);
  EXPECT_EQ(rig.host.StepsLeft(), 1u);
}

INSTANTIATE_TEST_SUITE_P(RunScreenMenu, ExtendedHotKey,
                         ::testing::Values(HotKeyCase{"List", true, {0x3B, 2, 2, 'S', "SAVE"}},
                                           HotKeyCase{"Bar", false, {0x3B, 2, 2, 'E', "EDIT"}}),
                         [](const auto& info) { return std::string(info.param.name); });

// After a key, MenuAttr is saved once around both hooks: the hot key hook
// sees what the step hook set, and the menu gets its own value back.
TEST(RunScreenMenu, HotKeyHookSeesMenuAttrAsTheStepHookLeftIt) {
  // F1 comes before Enter. After that key MenuStepProc sets 0x4E, which MenuHotKeyProc then sees
  // once. Enter still selects, and MenuAttr ends as kLit.
  for (const bool list_style : {true, false}) {
    SCOPED_TRACE(list_style ? "list" : "bar");
    ListRig list;
    BarRig bar;
    MenuRig& rig = list_style ? static_cast<MenuRig&>(list) : bar;
    rig.vars.MenuHotKeys = std::string{char(0x3B)};  // F1
    rig.vars.MenuStepProc = [&] { rig.vars.MenuAttr = 0x4E; };
    std::vector<uint8_t> seen;
    rig.vars.MenuHotKeyProc = [&] { seen.push_back(rig.vars.MenuAttr); };
    rig.host.Type(keys::kF1);
    rig.host.Type(key::kEnter);
    if (list_style) {
      list.RunList();
    } else {
      bar.RunBar();
    }
    EXPECT_EQ(seen, std::vector<uint8_t>{0x4E});
    EXPECT_EQ(rig.vars.MenuAttr, kLit);
    EXPECT_EQ(rig.vars.MenuKey, 13);
  }
}

// A hot key whose scan code is 27 (Alt+]) is a selection, not an Esc. The
// standard read drops Alt+] as typed on a 101-key keyboard; a BIOS that hands
// extended keys through it unfiltered leaves 1B00h in the buffer as it is.
TEST(RunScreenMenu, HotKeyWithScanCode27SelectsWhenTheHookEndsTheMenu) {
  // MenuHotKeys holds 0x1B and the hook ends the menu. On the engine's second wait, on_wait writes
  // 1B00h at the keyboard buffer's tail and advances the tail by 2, wrapping to the buffer's start
  // past its 32 bytes.
  ListRig rig;
  rig.vars.MenuHotKeys = std::string{char(0x1B)};
  rig.vars.MenuHotKeyProc = [&] { rig.vars.MenuExit = true; };
  rig.host.Type(key::kDown);
  int waits = 0;
  rig.host.on_wait = [&](pc::Machine& pc, pc::WaitKind) {
    if (++waits != 2) return;
    const pc::FarPtr tail_at = pc::bda::At(pc::bda::kKeyboardTail);
    const uint16_t tail = pc.PeekWord(tail_at);
    pc.PokeWord(pc::bda::At(tail), 0x1B00);
    pc.PokeWord(tail_at, tail + 2 < pc::bda::kKeyboardBuffer + 32 ? tail + 2 : pc::bda::kKeyboardBuffer);
  };
  rig.RunList();
  // MenuKey 27 with choice 2 numbered and row 4 lit sets this apart from Esc, which numbers and
  // lights nothing.
  EXPECT_EQ(Got(rig.vars), (Outcome{27, 2, 2, 'S', "SAVE"}));
  EXPECT_EQ(rig.Cells(), Lit(rig.before, 4, 10, 30));
}

// F1 matches MenuHotKeys, but with no MenuHotKeyProc nothing sets MenuExit, so Enter still selects
// Open.
TEST(RunScreenMenu, HotKeyWithoutHookKeepsTheMenuOpen) {
  ListRig rig;
  rig.vars.MenuHotKeys = std::string{char(0x3B)};
  rig.host.Type(keys::kF1);
  rig.host.Type(key::kEnter);
  rig.RunList();
  EXPECT_EQ(Got(rig.vars), (Outcome{13, 1, 1, 'O', "OPEN"}));
}

// In a list, MenuExit set by MenuStepProc alone ends the menu as Esc does,
// with nothing selected; in a bar it does not end the menu.
TEST(RunScreenMenu, MenuExitFromTheStepHookEndsAListLikeEsc) {
  // The hook sets MenuExit on its second call, after Down. The run ends with MenuKey 'd' and
  // MenuChoice still 2, nothing numbered or lit, and Enter unread.
  ListRig rig;
  rig.vars.MenuChoice = 2;
  int calls = 0;
  rig.vars.MenuStepProc = [&] {
    if (++calls == 2) rig.vars.MenuExit = true;
  };
  rig.host.Type(key::kDown);
  rig.host.Type(key::kEnter);  // never read
  rig.RunList();
  EXPECT_EQ(Got(rig.vars), (Outcome{'d', 2, 0, kBlank, ""}));
  EXPECT_EQ(rig.Cells(), rig.before);
  EXPECT_EQ(rig.host.StepsLeft(), 1u);
}

// The hook sets MenuExit on every call, yet Right and Enter are both read and select Edit.
TEST(RunScreenMenu, MenuExitFromTheStepHookDoesNotEndABar) {
  BarRig rig;
  rig.vars.MenuStepProc = [&] { rig.vars.MenuExit = true; };
  rig.host.Type(key::kRight);
  rig.host.Type(key::kEnter);
  rig.RunBar();
  EXPECT_EQ(Got(rig.vars), (Outcome{13, 2, 2, 'E', "EDIT"}));
  EXPECT_EQ(rig.host.StepsLeft(), 0u);
}

// No key is queued, so after MenuTimeout the list ends with MenuKey 27 and the screen as before.
TEST(RunScreenMenu, TimeoutEndsTheMenuAsEsc) {
  ListRig rig;
  rig.vars.MenuTimeout = 5;
  rig.RunList();
  EXPECT_EQ(Got(rig.vars), (Outcome{27, 1, 0, kBlank, ""}));
  EXPECT_EQ(rig.Cells(), rig.before);
}

// With Esc disallowed, timeouts and an Esc show MenuKey 'x' to the hook and the bar stays open.
// The 12000 pause yields two timeouts before Enter selects File.
TEST(RunScreenMenu, TimeoutWithoutEscAllowedKeepsTheMenuOpen) {
  BarRig rig;
  rig.vars.MenuTimeout = 5;
  rig.vars.MenuEscAllowed = false;
  std::vector<uint8_t> codes;
  rig.vars.MenuStepProc = [&] { codes.push_back(rig.vars.MenuKey); };
  rig.host.Pause(6000);
  rig.host.Type(key::kEsc);  // not allowed either
  rig.host.Pause(12000);
  rig.host.Type(key::kEnter);
  rig.RunBar();
  EXPECT_EQ(Got(rig.vars), (Outcome{13, 1, 1, 'F', "FILE"}));
  // The first step call, then: timeout, Esc, two timeouts, Enter; and after the selection.
  EXPECT_EQ(codes, (std::vector<uint8_t>{0, 'x', 'x', 'x', 'x', 13, 13}));
}

// Keyboard kind, the status byte written before a Down-then-Enter run, and the byte expected after
// it.
struct LockCase {
  const char* name;
  pc::KeyboardKind keyboard;
  uint8_t flags_before;
  uint8_t flags_after;
};

class LockStates : public ::testing::TestWithParam<LockCase> {};

TEST_P(LockStates, ComeBackAfterTheMenuWithoutEnhancedKeyboard) {
  const LockCase& c = GetParam();
  pc::Profile profile;
  profile.keyboard = c.keyboard;
  ListRig rig(profile);
  rig.pc.Poke(pc::bda::At(pc::bda::kKeyboardFlags), c.flags_before);
  rig.host.Type(key::kDown);
  rig.host.Type(key::kEnter);
  rig.RunList();
  EXPECT_EQ(rig.KeyboardFlags(), c.flags_after);
}

INSTANTIATE_TEST_SUITE_P(
    RunScreenMenu, LockStates,
    ::testing::Values(
        // Num Lock and Caps Lock on, a shift state set: the lock states come back,
        // the shift states are cleared.
        LockCase{"Standard", pc::KeyboardKind::kStandard84, 0x61, 0x60},
        LockCase{"StandardNumLockOff", pc::KeyboardKind::kStandard84, 0x00, 0x00},
        // With an enhanced keyboard the byte is left alone.
        LockCase{"Enhanced", pc::KeyboardKind::kEnhanced101, 0x61, 0x61}),
    [](const auto& info) { return std::string(info.param.name); });

// On an 84-key keyboard the cursor keys are the keypad's: the menu clears Num
// Lock while it waits, so they move the highlight instead of typing digits.
TEST(RunScreenMenu, KeypadArrowsMoveWithNumLockOnAn84KeyKeyboard) {
  // Num Lock is switched on through the keyboard model. Two keypad Downs still reach Print, and
  // Num Lock reads on again afterwards.
  pc::Profile profile;
  profile.keyboard = pc::KeyboardKind::kStandard84;
  ListRig rig(profile);
  rig.pc.keyboard().SetNumLock(true);
  rig.host.Type(key::kGreyDown);
  rig.host.Type(key::kGreyDown);
  rig.host.Type(key::kEnter);
  rig.RunList();
  EXPECT_EQ(Got(rig.vars), (Outcome{13, 3, 3, 'P', "PRINT"}));
  EXPECT_TRUE(rig.pc.keyboard().NumLock());
}

// A hook may show a screen with a menu of its own; the outer menu carries on.
TEST(RunScreenMenu, MenuInsideAHookKeepsTheOuterRun) {
  // On its first call only, the outer step hook runs an inner bar on row 12, outside the list,
  // which reads Right and Enter and selects Edit. The inner run leaves MenuPending false, so the
  // hook sets it true again before returning. The outer list then reads Down and Enter. Its
  // outcome, highlight and free heap match a run with no inner menu.
  ListRig rig;
  rig.Put(20, 12, " File Edit", kBack);
  const uint32_t heap_free = rig.pc.heap().MemAvail();
  bool inner_done = false;
  rig.vars.MenuStepProc = [&] {
    if (inner_done) return;
    inner_done = true;
    rig.Run(20, 12, 30, 12);
    EXPECT_EQ(rig.vars.MenuChoiceText, "EDIT");
    rig.vars.MenuPending = true;
  };
  rig.host.Type(key::kRight);  // inner bar: to Edit
  rig.host.Type(key::kEnter);  // inner bar: select
  rig.host.Type(key::kDown);   // outer list: to Save
  rig.host.Type(key::kEnter);
  rig.RunList();
  EXPECT_EQ(Got(rig.vars), (Outcome{13, 2, 2, 'S', "SAVE"}));
  EXPECT_EQ(rig.Attrs(4, 10, 30), std::vector<uint8_t>(21, kLit));
  EXPECT_EQ(rig.Attrs(3, 10, 30), std::vector<uint8_t>(21, kBack));
  EXPECT_EQ(rig.pc.heap().MemAvail(), heap_free);
}

}  // namespace
}  // namespace rore::menus::test
