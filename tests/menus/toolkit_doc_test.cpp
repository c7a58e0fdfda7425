// The testing example of docs/toolkit.md, as it is printed there: a list
// menu drawn on the screen, run on the scripted host, and what the page says
// of separators, hot letters, Left and Right, MenuChoiceText, the derived
// highlight and a close request.
#include <gtest/gtest.h>

#include <string>

#include "hosts/scripted/scripted_host.h"
#include "menus/menu_engine.h"
#include "pc/console.h"
#include "pc/key_codes.h"
#include "video/direct_output.h"
#include "video/video.h"

namespace {

using namespace rore;

// A list of four choices with a separator drawn in box-drawing characters
// (not a choice), in rows 5 to 9, columns 10 to 29.
class ListMenu : public ::testing::Test {
 protected:
  void Draw() {
    direct.WriteAt(" New log file       ", 10, 5, 0x1F);
    direct.WriteAt(" Open log file      ", 10, 6, 0x1F);
    direct.WriteAt(std::string(20, '\xC4'), 10, 7, 0x1F);  // ──── a separator
    direct.WriteAt(" Print              ", 10, 8, 0x1F);
    direct.WriteAt(" eXit               ", 10, 9, 0x1F);
    direct.WriteAt("X", 12, 9, 0x1E);  // the one letter in another colour: the hot letter
  }
  void RunMenu() {
    vars.MenuChoice = 1;
    vars.MenuPending = true;
    engine.RunScreenMenu(10, 5, 29, 9);
  }

  host::ScriptedHost host;
  pc::Machine pc{pc::Profile{}, host};
  pc::Console console{pc};
  video::DirectOutput direct{pc, console};
  video::Video video = [this] {
    video::Video v(pc);
    v.Startup();
    return v;
  }();
  menus::MenuVars vars;
  menus::MenuEngine engine{pc, console, video, vars};
};

TEST_F(ListMenu, KeysPickChoicesAndTheSeparatorIsNone) {
  Draw();
  host.Type(pc::key::kDown);
  host.Type(pc::key::kDown);  // over the separator, to Print
  host.Type(pc::key::kEnter);
  std::string highlighted;
  // The menu tests for keys (kKeyTest) rather than reading them: look at the
  // screen at every wait that takes keys.
  host.on_wait = [&](pc::Machine& m, pc::WaitKind kind) {
    if (pc::TakesKeys(kind)) highlighted = host::RowText(m, 8, 10, 29);
  };
  RunMenu();
  EXPECT_EQ(vars.MenuChoiceNumber, 3);  // the separator is not counted
  EXPECT_EQ(vars.MenuChoiceText, "PRINT");
  EXPECT_EQ(vars.MenuKey, 13);
  EXPECT_EQ(highlighted, " Print              ");
}

TEST_F(ListMenu, HotLettersLeftAndRightAndTheDerivedHighlight) {
  struct Case {
    uint16_t key;
    uint16_t number;  // MenuChoiceNumber afterwards
  };
  const Case cases[] = {
      {host::ScriptedHost::KeyForChar('o'), 2},  // Open: its first letter
      {host::ScriptedHost::KeyForChar('x'), 4},  // eXit: the letter in another colour
      {host::ScriptedHost::KeyForChar('e'), 0},  // eXit's first letter is not its hot letter
      {pc::key::kRight, 1},                      // Left and Right leave with the highlighted choice
  };
  for (const Case& c : cases) {
    Draw();
    host.Type(c.key);
    if (c.number == 0) host.Type(pc::key::kEsc);
    vars.MenuAttr = 0x00;  // the highlight inverts each cell's colour bits (XOR 77h)
    uint8_t bar_attr = 0;
    host.on_wait = [&](pc::Machine& m, pc::WaitKind kind) {
      if (pc::TakesKeys(kind)) bar_attr = host::AttrAt(m, 11, 5);
    };
    RunMenu();
    EXPECT_EQ(vars.MenuChoiceNumber, c.number) << "key " << std::hex << c.key;
    EXPECT_EQ(bar_attr, 0x1F ^ 0x77);
  }
}

// The window's close button, as a test scripts it: the menu ends by the
// exception, and the menu variables are no outcome.
TEST_F(ListMenu, ACloseRequestLeavesTheMenuByAnException) {
  Draw();
  host.Type(pc::key::kDown);
  host.RequestClose();
  EXPECT_THROW(RunMenu(), pc::CloseRequested);
  EXPECT_EQ(host.StepsLeft(), 0u);
}

}  // namespace
