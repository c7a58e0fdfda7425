// The form, its windows and the save prompt answering the mouse: clicks on
// rows, on the legend's labels and on the prompt's answers, the wheel, and
// clicks on nothing, which do nothing (not even a beep).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "program/config_record.h"
#include "tests/program/program_fixture.h"

namespace rore::program::testing {
namespace {

using pc::MouseButton;

// The legend as "cfgmain" shows it, row 23: "↑" at 8, "↓" at 9, "F1: Help"
// at 35-42, "F2: Color Chart" at 60-74; row 24: "F5: Display Screen" at
// 8-25, "F9/ENTER: Edit Field" at 35-54, "End: Exit/Save" at 59-72.
// The save prompt, row 8: "(Y/n)" at 37-41.
constexpr int kLegendRow1 = 23, kLegendRow2 = 24;
constexpr int kPromptRow = 8, kYesColumn = 38, kNoColumn = 40;

bool Shows(const Snapshot& s, const std::string& text) { return s.Dump().find(text) != std::string::npos; }

class PointerTest : public ProgramTest {};
class FormPointerTest;

// One case: what the hand does on the form; where the form then waits, and
// what it shows.
struct FormCase {
  const char* name;
  std::function<void(FormPointerTest&)> act;
  int row;                       // the row the form then rests on
  const char* shows = "";        // text on the screen then ("": the form alone)
};

class FormPointerTest : public PointerTest, public ::testing::WithParamInterface<FormCase> {
 public:
  using ProgramTest::Click;
  using ProgramTest::Type;
  using ProgramTest::Wheel;
};

TEST_P(FormPointerTest, ActsAsItsKeyOrNotAtAll) {
  const FormCase& c = GetParam();
  c.act(*this);
  const size_t after = Mark();
  // The help screen, the chart and the preview swallow the keys that wait
  // when they are put away: each key comes a moment after the one before.
  Pause(500);
  Type({key::kEsc});  // puts away a window (or, as a refused key, beeps on the form)
  Pause(500);
  Type({key::kEnd});
  const ProgramResult result = Run();
  EXPECT_EQ(result.exit_code, 0);
  const Snapshot& s = At(after);
  EXPECT_EQ(s.cursor_row, c.row) << s.Dump();
  if (*c.shows != '\0') {
    EXPECT_TRUE(Shows(s, c.shows)) << s.Dump();
  } else {
    EXPECT_TRUE(Shows(s, "Configuration Program")) << s.Dump();
  }
  EXPECT_TRUE(TonesBetween(0, after).empty()) << "a click never beeps";
  EXPECT_FALSE(Shows(Screen(), "Save?")) << "nothing was changed";
}

INSTANTIATE_TEST_SUITE_P(
    Clicks, FormPointerTest,
    ::testing::Values(
        FormCase{"ClickOnARowSelectsIt", [](auto& t) { t.Click(10, 6); }, 6},
        FormCase{"ClickOnTheValueColumnSelectsToo", [](auto& t) { t.Click(45, 14); }, 14},
        FormCase{"ClickOnTheHeadingDoesNothing", [](auto& t) { t.Click(5, 10); }, 3},
        FormCase{"ClickOnTheTitleDoesNothing", [](auto& t) { t.Click(20, 1); }, 3},
        FormCase{"ClickOnTheReservedRowDoesNothing", [](auto& t) { t.Click(10, 17); }, 3},
        FormCase{"ClickBesideTheLegendDoesNothing", [](auto& t) { t.Click(75, kLegendRow2); }, 3},
        FormCase{"RightClickDoesNothing", [](auto& t) { t.Click(10, 6, MouseButton::kRight); }, 3},
        FormCase{"WheelDownMoves", [](auto& t) { t.Wheel(2); }, 5},
        FormCase{"WheelUpWraps", [](auto& t) { t.Wheel(-1); }, 16},
        FormCase{"WheelSkipsTheHeading", [](auto& t) { t.Click(10, 9); t.Wheel(1); }, 11},
        FormCase{"DownArrowOfTheLegend", [](auto& t) { t.Click(9, kLegendRow1); }, 4},
        FormCase{"UpArrowOfTheLegend", [](auto& t) { t.Click(8, kLegendRow1); }, 16},
        FormCase{"HelpLabel", [](auto& t) { t.Click(42, kLegendRow1); }, 3, "ROREROVI Help Screen"},
        FormCase{"ChartLabel", [](auto& t) { t.Click(60, kLegendRow1); }, 3, "Color Selection Chart"},
        FormCase{"PreviewLabel", [](auto& t) { t.Click(20, kLegendRow2); }, 3, "SCREEN COLORS EXAMPLE"},
        FormCase{"ClickPutsTheHelpAway",
                 [](auto& t) { t.Click(35, kLegendRow1); t.Click(1, 1, MouseButton::kRight); }, 3},
        FormCase{"EditLabelOpensTheSelectedRow", [](auto& t) { t.Click(40, kLegendRow2); }, 3, "\u2592"},
        FormCase{"ClickOnTheSelectedRowEdits", [](auto& t) { t.Click(10, 5); t.Click(60, 5); }, 5, "\u2592"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PointerTest, TheEndLabelEndsAndAClickOnYSaves) {
  const size_t form = Mark();
  Click(20, 4);  // select "Normal Status/Header"
  Click(20, 4);  // and open its picker
  TypeText("50\r");
  Click(65, kLegendRow2);  // "End: Exit/Save"
  const size_t prompt = Mark();
  Click(30, kPromptRow);  // "Save?": no answer
  Click(kYesColumn, kPromptRow);
  const ProgramResult result = Run();
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_TRUE(Shows(At(form), "Configuration Program"));
  EXPECT_TRUE(Shows(At(prompt), "Save? (Y/n)")) << At(prompt).Dump();
  EXPECT_TRUE(Shows(At(prompt + 1), "Save? (Y/n)")) << "a click beside the answers waits on";
  ConfigRecord expected = DefaultConfigRecord();
  expected.HeaderColor = 50;
  EXPECT_EQ(ReadFile("TLSET.CFG"), Bytes(expected));
}

TEST_F(PointerTest, AClickOnNSavesNothing) {
  WriteSettings(DefaultConfigRecord());
  Wheel(1);
  Type({key::kEnter});
  TypeText("50\r");
  Type({key::kEnd});
  Click(kNoColumn, kPromptRow);
  Run();
  EXPECT_EQ(ReadFile("TLSET.CFG"), Bytes(DefaultConfigRecord()));
  EXPECT_NE(Screen().Text(1).find("Configuration not saved"), std::string::npos);
}

TEST_F(PointerTest, AClickInATextFieldPlacesTheCursorAndTypingKeepsTheRest) {
  WriteSettings(DefaultConfigRecord());  // EditorName "QE.EXE"
  Click(5, 12);
  Click(5, 12);  // the line editor on "QE.EXE", from column 39
  const size_t editing = Mark();
  Click(41, 12);  // on the "."
  const size_t placed = Mark();
  Click(70, 12);  // past the field: nothing
  const size_t still = Mark();
  TypeText("_\r");
  Type({key::kEnd});
  TypeText("Y");
  Run();
  EXPECT_EQ(At(editing).cursor_col, 39) << At(editing).Dump();
  EXPECT_EQ(At(placed).cursor_col, 41);
  EXPECT_EQ(At(still).cursor_col, 41);
  ConfigRecord expected = DefaultConfigRecord();
  expected.EditorName = "QE_EXE";
  EXPECT_EQ(ReadFile("TLSET.CFG"), Bytes(expected));
}

TEST_F(PointerTest, TwoPressesCountedAtOnceOpenTheRowTheyLandOn) {
  // Both presses reach the driver before the program looks: a double click
  // on a row that was not selected selects it and opens its editor.
  host::ScriptStep step;
  using Kind = host::MouseAction::Kind;
  step.mouse = {{Kind::kMove, 10, 7}, {Kind::kPress}, {Kind::kRelease}, {Kind::kPress}, {Kind::kRelease}};
  Step(step);
  const size_t picking = Mark();
  Type({key::kEsc});
  Type({key::kEnd});
  Run();
  EXPECT_EQ(At(picking).cursor_row, 7);
  EXPECT_EQ(At(picking).Text(7, 39, 42), "79\xB1\xB1") << At(picking).Dump();
}

TEST_F(PointerTest, WithoutAMouseDriverTheProgramAsksNothingOfIt) {
  profile_.mouse = false;
  Click(10, 6);  // the hand moves, but no driver counts it
  Type({key::kEnd});
  const ProgramResult result = Run();
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(Pc().UnknownCallCount(), 0u);
}

}  // namespace
}  // namespace rore::program::testing
