// The menu engine and the mouse: a click highlights a choice, a double click
// selects it, the wheel moves the highlight; clicks beside the choices do
// nothing, and the keys work as ever.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "pc/key_codes.h"
#include "pc/mouse_reader.h"
#include "tests/menus/menu_rig.h"

namespace rore::menus::test {
namespace {

namespace key = pc::key;

// Attribute of every blank and text cell the rig draws for the list and the bar.
constexpr uint8_t kBack = 0x1F;

// A list in 10,3 - 30,8: "Open" (row 3), a line (4), "Print" (5), "Quit"
// (6); and a bar on row 12, columns 20..45: " File Edit Quit".
struct PointerRig : MenuRig {
  // The mouse is initialised and attached to the engine before anything is drawn. Each list row
  // 3..8 is blanked across columns 10..30 (21 cells) before its text goes in.
  PointerRig() {
    mouse.InitMouse();
    engine.AttachMouse(mouse);
    for (int r = 3; r <= 8; ++r) Put(10, r, std::string(21, ' '), kBack);
    Put(11, 3, "Open", kBack);
    // Row 4 is a rule, not a choice, so the list holds Open 1, Print 2 and Quit 3.
    Put(11, 4, std::string(10, kHorizontalLine), kBack);
    Put(11, 5, "Print", kBack);
    Put(11, 6, "Quit", kBack);
    Put(20, 12, std::string(26, ' '), kBack);
    // The leading space at column 20 puts File at 21..24, Edit at 26..29 and Quit at 31..34. A
    // click at column 44 lands on the blanks after them.
    Put(20, 12, " File Edit Quit", kBack);
  }
  // The list spans rows 3..8; the bar's rectangle is a single row.
  void RunList() { Run(10, 3, 30, 8); }
  void RunBar() { Run(20, 12, 45, 12); }
  // Declared after the MenuRig base, so the base's pc exists when this reader is built over it.
  pc::MouseReader mouse{pc};
};

struct PointerCase {
  const char* name;
  bool bar;
  std::function<void(host::ScriptedHost&)> act;
  uint8_t key;      // MenuKey at the end
  uint16_t number;  // MenuChoiceNumber
};

class MenuPointerTest : public ::testing::TestWithParam<PointerCase> {};

// MenuChoice 1 starts the highlight on the first choice. StepsLeft 0 means every queued click,
// pause and key was read.
TEST_P(MenuPointerTest, ChoosesAsTheHandSays) {
  const PointerCase& c = GetParam();
  PointerRig rig;
  rig.vars.MenuChoice = 1;
  c.act(rig.host);
  if (c.bar) {
    rig.RunBar();
  } else {
    rig.RunList();
  }
  EXPECT_EQ(rig.vars.MenuKey, c.key);
  EXPECT_EQ(rig.vars.MenuChoiceNumber, c.number);
  EXPECT_EQ(rig.host.StepsLeft(), 0u);
}

void Click(host::ScriptedHost& h, int col, int row) { h.Click(col, row); }

INSTANTIATE_TEST_SUITE_P(
    Clicks, MenuPointerTest,
    ::testing::Values(
        PointerCase{"ListClickHighlightsThenEnterSelects", false,
                    [](auto& h) { Click(h, 25, 5); h.Type(key::kEnter); }, 13, 2},
        PointerCase{"ListDoubleClickSelects", false, [](auto& h) { Click(h, 12, 6); Click(h, 12, 6); }, 13, 3},
        PointerCase{"ListSlowClicksOnlyHighlight", false,
                    [](auto& h) {
                      // The 2000 pause keeps these from counting as a double click. Quit (3) is
                      // only highlighted, Up moves to Print (2), and Enter selects it.
                      Click(h, 12, 6);
                      h.Pause(2000);
                      Click(h, 12, 6);
                      h.Type(key::kUp);
                      h.Type(key::kEnter);
                    },
                    13, 2},
        PointerCase{"ListClickOnTheLineDoesNothing", false,
                    [](auto& h) { Click(h, 12, 4); h.Type(key::kEnter); }, 13, 1},
        PointerCase{"ListClickBesideTheRectangleDoesNothing", false,
                    [](auto& h) { Click(h, 40, 5); h.Type(key::kEnter); }, 13, 1},
        PointerCase{"ListWheelMoves", false, [](auto& h) { h.Wheel(1); h.Type(key::kEnter); }, 13, 2},
        PointerCase{"ListHotLetterStillSelects", false, [](auto& h) { Click(h, 12, 5); h.TypeText("q"); }, 'Q', 3},
        PointerCase{"BarClickHighlightsThenEnterSelects", true,
                    [](auto& h) { Click(h, 27, 12); h.Type(key::kEnter); }, 13, 2},
        PointerCase{"BarDoubleClickSelects", true, [](auto& h) { Click(h, 32, 12); Click(h, 32, 12); }, 13, 3},
        PointerCase{"BarClickOnTheRowElsewhereDoesNothing", true,
                    [](auto& h) { Click(h, 44, 12); h.Type(key::kEnter); }, 13, 1},
        PointerCase{"BarWheelMoves", true, [](auto& h) { h.Wheel(-1); h.Type(key::kEnter); }, 13, 3}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace rore::menus::test
